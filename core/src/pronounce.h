// Pronunciation guides: explains an IPA transcription to a learner whose own language is
// American English, from the pronunciation key compiled into the engine. The key is parsed
// once, on first use, and shared read-only; every function here is safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessalo::core::pronounce {

// One symbol of the key: its IPA text, a plain description and, for some languages, a word
// that has the sound.
struct Entry {
  std::string symbol;
  std::string sounds_like;
  std::optional<std::string> example;

  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Language {
  std::string code;
  std::string name;
  std::vector<Entry> symbols;
};

// The whole key: the marks any transcription may carry, and the languages in a fixed order.
struct Key {
  std::vector<Entry> marks;
  std::vector<Language> languages;
};

// One row of a guide; `sounds_like` and `example` are absent for a symbol the key lacks.
struct GuideEntry {
  std::string symbol;
  std::optional<std::string> sounds_like;
  std::optional<std::string> example;
  bool mark = false;

  friend bool operator==(const GuideEntry&, const GuideEntry&) = default;
};

// The sounds of a transcription in order of first use, then its marks; each symbol once.
struct Guide {
  std::string language;  // the chosen language's name
  std::vector<GuideEntry> entries;
};

// Reads a key document. Throws std::logic_error with "core/data/ipa-key.json is valid" when
// it is not a key, and "the key has a language" when it has no language: the built-in key is
// part of the program, so either means the program itself is broken.
Key parse_key(std::string_view json);

// The built-in key.
const Key& key();

// The guide of `text` in the language whose code is `language` up to its first "-" or "_",
// ignoring case; without a known code, in the language that leaves the fewest characters
// unexplained (the earlier on a tie). Never fails; ill-formed UTF-8 reads as U+FFFD.
Guide guide(std::string_view text, std::optional<std::string_view> language);

// The symbols of the languages whose code is exactly `code`, in key order, then every mark's.
std::vector<std::string> symbols(std::string_view code);

}  // namespace tessalo::core::pronounce
