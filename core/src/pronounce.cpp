#include "pronounce.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

#include "unicode.h"

// The key document, compiled into the library at build time.
std::string_view tessalo_embedded_ipa_key();

namespace tessalo::core::pronounce {
namespace {

using nlohmann::json;

constexpr std::string_view kInvalidKey = "core/data/ipa-key.json is valid";
constexpr std::string_view kNoLanguage = "the key has a language";
// Three full stops stand for the blank mark, so it can be typed without "…".
constexpr std::string_view kBlankTyped = "...";
constexpr std::string_view kBlankSymbol = "…";
// Brackets, slashes and commas frame or separate transcriptions; they are not sounds.
constexpr std::string_view kFraming = "()/,[]";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

[[noreturn]] void invalid_key() { throw std::logic_error(std::string(kInvalidKey)); }

const json& member(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) invalid_key();
  return *found;
}

std::string text_member(const json& object, const char* name) {
  const auto& value = member(object, name);
  if (!value.is_string()) invalid_key();
  return value.get<std::string>();
}

Entry read_entry(const json& object) {
  if (!object.is_object()) invalid_key();
  Entry entry{text_member(object, "symbol"), text_member(object, "sounds_like"), std::nullopt};
  // An empty symbol would match everywhere without moving the reading on.
  if (entry.symbol.empty()) invalid_key();
  const auto example = object.find("example");
  if (example != object.end() && !example->is_null()) {
    if (!example->is_string()) invalid_key();
    entry.example = example->get<std::string>();
  }
  return entry;
}

std::vector<Entry> read_entries(const json& object, const char* name) {
  const auto& array = member(object, name);
  if (!array.is_array()) invalid_key();
  std::vector<Entry> entries;
  for (const auto& item : array) entries.push_back(read_entry(item));
  return entries;
}

Language read_language(const json& object) {
  if (!object.is_object()) invalid_key();
  return {text_member(object, "code"), text_member(object, "name"),
          read_entries(object, "symbols")};
}

// A symbol the reader may take: a sound of the language or one of the marks.
struct Candidate {
  const Entry* entry;
  bool mark;
};

struct Token {
  std::string_view symbol;  // views the key, the text or a constant
  const Entry* entry;       // null for a character the key does not explain
  bool mark;
};

// The key with, per language, its candidates in the order the reader tries them: longest
// symbol first, so "tʃ" is taken before "t"; equal lengths keep the language's symbols before
// the marks, each in key order.
class Reader {
 public:
  explicit Reader(Key parsed) : key_(std::move(parsed)) {
    for (const auto& mark : key_.marks) {
      if (mark.symbol == kBlankSymbol && !blank_) blank_ = &mark;
    }
    for (const auto& language : key_.languages) {
      std::vector<Candidate> candidates;
      for (const auto& entry : language.symbols) candidates.push_back({&entry, false});
      for (const auto& entry : key_.marks) candidates.push_back({&entry, true});
      std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return unicode::scalar_count(a.entry->symbol) > unicode::scalar_count(b.entry->symbol);
      });
      // Filed by first byte, in the same order, so each step tries only the few that can fit.
      ByFirstByte filed;
      for (const auto& candidate : candidates) {
        filed[static_cast<unsigned char>(candidate.entry->symbol.front())].push_back(candidate);
      }
      candidates_.push_back(std::move(filed));
    }
  }

  const Key& key() const { return key_; }

  // Calls `visit` with each token of `text` read with the language at `language`.
  template <class Visit>
  void read(std::string_view text, std::size_t language, Visit visit) const {
    for (std::size_t at = 0; at < text.size();) {
      const auto rest = text.substr(at);
      const auto c = unicode::decode_at(text, at);
      if (unicode::is_white_space(c.value) ||
          (c.value < 0x80 && kFraming.find(static_cast<char>(c.value)) != std::string_view::npos)) {
        at += c.length;
      } else if (rest.starts_with(kBlankTyped)) {
        visit(Token{kBlankSymbol, blank_, true});
        at += kBlankTyped.size();
      } else if (const auto* candidate = first_prefix(rest, language)) {
        visit(Token{candidate->entry->symbol, candidate->entry, candidate->mark});
        at += candidate->entry->symbol.size();
      } else {
        visit(Token{c.well_formed ? rest.substr(0, c.length) : kReplacementCharacter, nullptr,
                    false});
        at += c.length;
      }
    }
  }

  std::size_t unexplained(std::string_view text, std::size_t language) const {
    std::size_t count = 0;
    read(text, language, [&](const Token& token) { count += token.entry == nullptr; });
    return count;
  }

 private:
  const Candidate* first_prefix(std::string_view rest, std::size_t language) const {
    const auto first = static_cast<unsigned char>(rest.front());
    for (const auto& candidate : candidates_[language][first]) {
      if (rest.starts_with(candidate.entry->symbol)) return &candidate;
    }
    return nullptr;
  }

  Key key_;
  const Entry* blank_ = nullptr;
  using ByFirstByte = std::array<std::vector<Candidate>, 256>;
  std::vector<ByFirstByte> candidates_;
};

const Reader& reader() {
  // Initialised once, on first use; concurrent first callers wait for it.
  static const Reader built_in(parse_key(tessalo_embedded_ipa_key()));
  return built_in;
}

std::optional<std::size_t> language_of_code(const Key& key, std::string_view code) {
  const auto wanted = unicode::to_lower(code.substr(0, code.find_first_of("-_")));
  for (std::size_t index = 0; index < key.languages.size(); ++index) {
    if (key.languages[index].code == wanted) return index;
  }
  return std::nullopt;
}

// The language that leaves the fewest characters of `text` unexplained; the earlier language
// wins a tie.
std::size_t best_language(const Reader& built_in, std::string_view text) {
  std::size_t best = 0;
  std::size_t fewest = built_in.unexplained(text, 0);
  for (std::size_t index = 1; index < built_in.key().languages.size(); ++index) {
    const auto count = built_in.unexplained(text, index);
    if (count < fewest) {
      best = index;
      fewest = count;
    }
  }
  return best;
}

}  // namespace

Key parse_key(std::string_view text) {
  const auto document = json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) invalid_key();
  Key key;
  key.marks = read_entries(document, "marks");
  const auto& languages = member(document, "languages");
  if (!languages.is_array()) invalid_key();
  for (const auto& language : languages) key.languages.push_back(read_language(language));
  if (key.languages.empty()) throw std::logic_error(std::string(kNoLanguage));
  return key;
}

const Key& key() { return reader().key(); }

Guide guide(std::string_view text, std::optional<std::string_view> language) {
  const auto& built_in = reader();
  const auto code = language ? language_of_code(built_in.key(), *language) : std::nullopt;
  const auto chosen = code ? *code : best_language(built_in, text);
  std::vector<GuideEntry> sounds;
  std::vector<GuideEntry> marks;
  std::unordered_set<std::string_view> seen_sounds;
  std::unordered_set<std::string_view> seen_marks;
  built_in.read(text, chosen, [&](const Token& token) {
    auto& seen = token.mark ? seen_marks : seen_sounds;
    if (!seen.insert(token.symbol).second) return;
    GuideEntry row{std::string(token.symbol), std::nullopt, std::nullopt, token.mark};
    if (token.entry) {
      row.sounds_like = token.entry->sounds_like;
      row.example = token.entry->example;
    }
    (token.mark ? marks : sounds).push_back(std::move(row));
  });
  Guide result{built_in.key().languages[chosen].name, std::move(sounds)};
  result.entries.insert(result.entries.end(), std::make_move_iterator(marks.begin()),
                        std::make_move_iterator(marks.end()));
  return result;
}

std::vector<std::string> symbols(std::string_view code) {
  const auto& built_in = key();
  std::vector<std::string> found;
  for (const auto& language : built_in.languages) {
    if (language.code != code) continue;
    for (const auto& entry : language.symbols) found.push_back(entry.symbol);
  }
  for (const auto& mark : built_in.marks) found.push_back(mark.symbol);
  return found;
}

}  // namespace tessalo::core::pronounce
