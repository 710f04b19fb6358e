// Any bytes as text and key: spans are never empty, neighbours differ in weight, and styling
// only ever regroups the plain text, never changes it.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "markup.h"

using namespace tessalo::core;

namespace {

std::string joined(const std::vector<markup::Span>& spans) {
  std::string text;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    fuzz::require(!spans[i].text.empty());
    fuzz::require(i == 0 || spans[i].bold != spans[i - 1].bold);
    text += spans[i].text;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::split_input(data, size);
  const auto plain = markup::plain(input.text);
  const auto spans = markup::spans(input.text);
  fuzz::require(joined(spans) == plain);
  fuzz::require(joined(markup::emphasize(input.text, input.second)) == plain);
  fuzz::require(markup::emphasize(input.text, std::nullopt) == spans);
  for (const auto& word : markup::words(input.text)) {
    fuzz::require(word.begin < word.end && word.end <= input.text.size());
  }
  if (input.second) (void)markup::same_word(input.text, *input.second);
  return 0;
}
