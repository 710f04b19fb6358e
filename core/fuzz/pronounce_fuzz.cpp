// Any bytes as a transcription and language code: the guide names a language of the key, lists
// each symbol once with sounds before marks, and every symbol is well-formed UTF-8.
#include <set>
#include <string>

#include "fuzz_input.h"
#include "pronounce.h"
#include "unicode.h"

using namespace tessalo::core;

namespace {

bool well_formed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = unicode::decode_at(text, at);
    if (!c.well_formed) return false;
    at += c.length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::split_input(data, size);
  const auto result = pronounce::guide(input.text, input.second);
  bool named = false;
  for (const auto& language : pronounce::key().languages) named |= language.name == result.language;
  fuzz::require(named);
  std::set<std::string> sounds;
  std::set<std::string> marks;
  bool in_marks = false;
  for (const auto& row : result.entries) {
    fuzz::require(!row.symbol.empty() && well_formed(row.symbol));
    fuzz::require(!in_marks || row.mark);
    in_marks = row.mark;
    fuzz::require((row.mark ? marks : sounds).insert(row.symbol).second);
    fuzz::require(row.sounds_like || !row.example);
  }
  if (input.second) (void)pronounce::symbols(*input.second);
  return 0;
}
