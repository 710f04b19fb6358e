// Any bytes as a cloze text: the parser agrees with the plain reading that searches each body
// afresh, deletions lie in order inside the text, and rendering keeps the text outside them.
#include <algorithm>

#include "../tests/cloze_reference.h"
#include "cloze.h"
#include "fuzz_input.h"

using namespace tessalo::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::split_input(data, size).text;
  const auto deletions = cloze::parse(text);
  fuzz::require(deletions == cloze::reference::parse(text));
  std::size_t previous_end = 0;
  for (const auto& deletion : deletions) {
    fuzz::require(deletion.ordinal >= 1);
    fuzz::require(previous_end <= deletion.start && deletion.start < deletion.end &&
                  deletion.end <= text.size());
    previous_end = deletion.end;
  }
  const auto numbers = cloze::ordinals(text);
  fuzz::require(std::is_sorted(numbers.begin(), numbers.end()) &&
                std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
  const std::uint16_t asked = deletions.empty() ? 1 : deletions.front().ordinal;
  const auto card = cloze::render(text, asked);
  fuzz::require(card.present == !deletions.empty());
  fuzz::require(card.question.ends_with(text.substr(previous_end)));
  const auto unmasked = cloze::render(text, 0);
  fuzz::require(!unmasked.present && unmasked.question == unmasked.answer);
  return 0;
}
