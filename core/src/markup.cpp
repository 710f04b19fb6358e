/*
 * Splits text at "**" markers into plain and bold spans, and builds each result through add so
 * that neighbouring spans never share a flag. words finds word ranges by decoding one character at
 * a time. emphasize turns a key of one to three words into Stems that also accept common English
 * inflections, then searches only the plain spans and makes each matching run bold. plain and
 * same_word are thin uses of spans and Stem. No function keeps state between calls.
 */
#include "markup.h"

#include <algorithm>
#include <array>

#include "unicode.h"

namespace tessalo::core::markup {
namespace {

constexpr std::string_view kMarker = "**";

// Tried in this order when a base is made; the first that fits wins.
constexpr std::array<std::string_view, 11> kStemSuffixes = {
    "ation", "ment", "ness", "ing", "ion", "ies", "ied", "ed", "es", "e", "y"};

// What may follow a base in an inflected form.
constexpr std::array<std::string_view, 61> kWordEndings = {
    "",     "s",      "es",    "e",      "ed",    "d",     "ing",   "er",   "ers",   "est", "ly",
    "ness", "ment",   "ments", "ance",   "ances", "ence",  "ences", "ant",  "ants",  "ent", "ents",
    "ion",  "ions",   "ation", "ations", "ive",   "ively", "al",    "ally", "ity",   "ize", "izes",
    "ized", "izing",  "ise",   "ises",   "ised",  "ising", "able",  "ably", "ible",  "ful", "fully",
    "y",    "ies",    "ied",   "ier",    "iest",  "ily",   "iness", "ous",  "ously", "ic",  "ics",
    "ical", "ically", "or",    "ors",    "ry",    "ery"};

// The list holds the empty string, so a candidate equal to the base counts as a form of it.
bool is_word_ending(std::string_view rest) {
  return std::find(kWordEndings.begin(), kWordEndings.end(), rest) != kWordEndings.end();
}

// Appends `text` to the last span when it has the same flag, so neighbours always differ.
void add(std::vector<Span>& result, std::string_view text, bool bold) {
  // Empty text never becomes a span, which keeps span text non-empty; for example, the empty piece
  // before a leading "**" is dropped here.
  if (text.empty()) return;
  if (!result.empty() && result.back().bold == bold) {
    result.back().text.append(text);
  } else {
    result.push_back({std::string(text), bold});
  }
}

bool is_alphanumeric_at(std::string_view text, std::size_t at) {
  // The bounds check comes first, so there is no decode past the end, and a joiner at the very end
  // of the text is never taken into a word.
  return at < text.size() && unicode::is_alphanumeric(unicode::decode_at(text, at).value);
}

bool is_word_joiner(char32_t c) { return c == U'\'' || c == U'-' || c == U'\u2019'; }

// The end of the word that begins with the alphanumeric character at `begin`.
std::size_t word_end(std::string_view text, std::size_t begin) {
  std::size_t at = begin;
  while (at < text.size()) {
    const auto c = unicode::decode_at(text, at);
    if (unicode::is_alphanumeric(c.value)) {
      at += c.length;
    } else if (is_word_joiner(c.value) && is_alphanumeric_at(text, at + c.length)) {
      at += c.length;
    } else {
      break;
    }
  }
  return at;
}

bool is_white_space_only(std::string_view gap) {
  for (std::size_t at = 0; at < gap.size();) {
    const auto c = unicode::decode_at(gap, at);
    if (!unicode::is_white_space(c.value)) return false;
    at += c.length;
  }
  return true;
}

// The bytes of the first and of the last character, compared as bytes so that two ill-formed
// sequences never count as the same letter.
std::string_view first_character(std::string_view text) {
  // Callers pass non-empty text.
  return text.substr(0, unicode::decode_at(text, 0).length);
}

std::string_view last_character(std::string_view text) {
  std::size_t last = 0;
  // The loop steps whole characters, so `last` ends on the first byte of the final character; for
  // "stop" it is 3, giving "p".
  for (std::size_t at = 0; at < text.size(); at += unicode::decode_at(text, at).length) last = at;
  return text.substr(last);
}

std::string_view without_suffix(std::string_view text, std::size_t suffix_bytes) {
  return text.substr(0, text.size() - suffix_bytes);
}

// Adds one plain span to `result`, with every run of `stems.size()` words matching the stems
// in order (white space between them) made bold. Matches never overlap and run left to right.
void emphasize_plain(std::string_view text, const std::vector<Stem>& stems,
                     std::vector<Span>& result) {
  // Each word is lower-cased once here, because run_matches may test the same word against several
  // stems.
  const auto found = words(text);
  std::vector<std::string> lower;
  lower.reserve(found.size());
  for (const auto& word : found) {
    lower.push_back(unicode::to_lower(text.substr(word.begin, word.end - word.begin)));
  }
  const std::size_t width = stems.size();
  // A run at `first` matches when each word fits its stem in order and each gap between them is
  // white space only; with the key "ice cream", "Ice creams" matches but "ice, cream" does not.
  auto run_matches = [&](std::size_t first) {
    for (std::size_t k = 0; k < width; ++k) {
      if (!stems[k].matches(lower[first + k])) return false;
    }
    for (std::size_t k = 0; k + 1 < width; ++k) {
      const auto gap_begin = found[first + k].end;
      const auto gap = text.substr(gap_begin, found[first + k + 1].begin - gap_begin);
      if (!is_white_space_only(gap)) return false;
    }
    return true;
  };
  std::size_t added = 0;
  for (std::size_t first = 0; first + width <= found.size();) {
    if (!run_matches(first)) {
      ++first;
      continue;
    }
    const auto begin = found[first].begin;
    const auto end = found[first + width - 1].end;
    // `added` is the byte offset up to which text has been emitted. The bold part runs from the
    // first word's start to the last word's end, so white space inside a phrase is bold too.
    add(result, text.substr(added, begin - added), false);
    add(result, text.substr(begin, end - begin), true);
    added = end;
    // Jumping past the matched words keeps matches from overlapping.
    first += width;
  }
  // This is the tail after the last match, or the whole text when nothing matched.
  add(result, text.substr(added), false);
}

}  // namespace

// Even-indexed pieces lie outside a marker pair and odd ones inside it. "a**b**c" gives "a", "b",
// "c", with "b" bold; "a**b" gives "a", "b", and since "b" is last its marker is restored, so add
// merges the two pieces into one plain span "a**b".
std::vector<Span> spans(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const auto marker = text.find(kMarker, start);
    if (marker == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, marker - start));
    // The search resumes after the marker, so "***" yields the pieces "" and "*", and the text
    // stays literal.
    start = marker + kMarker.size();
  }
  std::vector<Span> result;
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    const auto piece = pieces[index];
    if (index % 2 == 0) {
      add(result, piece, false);
    } else if (index + 1 == pieces.size()) {
      // The last marker has no partner: it is literal text.
      add(result, std::string(kMarker) + std::string(piece), false);
    } else if (piece.empty()) {
      // "****" splits into three empty pieces; the empty middle one is restored as the four
      // literal stars.
      add(result, "****", false);
    } else {
      add(result, piece, true);
    }
  }
  return result;
}

std::string plain(std::string_view text) {
  std::string joined;
  for (const auto& span : spans(text)) joined += span.text;
  return joined;
}

// Characters that cannot start a word are skipped one by one, and scanning resumes at each word's
// end, so ranges come out ascending and never overlap.
std::vector<WordRange> words(std::string_view text) {
  std::vector<WordRange> found;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = unicode::decode_at(text, at);
    if (!unicode::is_alphanumeric(c.value)) {
      at += c.length;
      continue;
    }
    const auto end = word_end(text, at);
    found.push_back({at, end});
    at = end;
  }
  return found;
}

// Length is counted in characters. Words under four characters get no base and match only
// themselves with "s" or "es". Otherwise the first suffix in list order that leaves more than
// three characters is cut, so "movement" gets the base "move".
Stem Stem::of(std::string_view lower_word) {
  Stem stem{std::string(lower_word), std::nullopt};
  const auto length = unicode::scalar_count(lower_word);
  if (length < 4) return stem;
  for (const auto suffix : kStemSuffixes) {
    // Suffixes are ASCII: their byte count is their character count.
    if (lower_word.ends_with(suffix) && length - suffix.size() > 3) {
      stem.base = std::string(without_suffix(lower_word, suffix.size()));
      return stem;
    }
  }
  // A final "s" is dropped only when four or more characters remain and they do not end in s, i or
  // u, so "class" and "radius" keep their whole word as base.
  if (lower_word.ends_with('s')) {
    const auto shorter = without_suffix(lower_word, 1);
    if (unicode::scalar_count(shorter) >= 4 && !shorter.ends_with('s') && !shorter.ends_with('i') &&
        !shorter.ends_with('u')) {
      stem.base = std::string(shorter);
      return stem;
    }
  }
  // When no suffix fits, the endings are tried on the whole word.
  stem.base = stem.word;
  return stem;
}

// There are three tests in order: the exact word or the word plus "s"/"es"; the base plus a listed
// ending; the base, a repeat of its last character and a non-empty ending. With the base "stop",
// "stopping" leaves "ping", repeats "p" and ends in "ing".
bool Stem::matches(std::string_view candidate) const {
  if (candidate == word) return true;
  if (candidate.starts_with(word)) {
    const auto rest = candidate.substr(word.size());
    if (rest == "s" || rest == "es") return true;
  }
  if (!base || !candidate.starts_with(*base)) return false;
  const auto rest = candidate.substr(base->size());
  if (is_word_ending(rest)) return true;
  if (rest.empty()) return false;
  // A doubled final consonant: "stop" + "p" + "ing".
  const auto doubled = first_character(rest);
  if (doubled != last_character(*base)) return false;
  const auto after = rest.substr(doubled.size());
  // A non-empty ending is required after the doubled letter, so "stopp" alone is not a form.
  return !after.empty() && is_word_ending(after);
}

std::vector<Span> emphasize(std::string_view text, std::optional<std::string_view> key) {
  auto styled = spans(text);
  if (!key) return styled;
  // The key is stripped of markers before it is split, so a key written as "**ice** cream" still
  // gives two words.
  const auto key_text = plain(*key);
  const auto key_words = words(key_text);
  if (key_words.empty() || key_words.size() > 3) return styled;
  std::vector<Stem> stems;
  for (const auto& word : key_words) {
    stems.push_back(Stem::of(
        unicode::to_lower(std::string_view(key_text).substr(word.begin, word.end - word.begin))));
  }
  std::vector<Span> result;
  for (const auto& span : styled) {
    // Bold spans are copied unchanged, and only plain spans are searched, so a match never crosses
    // a bold boundary; add merges a new bold run with a bold neighbour.
    if (span.bold) {
      add(result, span.text, true);
    } else {
      emphasize_plain(span.text, stems, result);
    }
  }
  return result;
}

bool same_word(std::string_view a, std::string_view b) {
  // Only `a` is stemmed, so the test is not symmetric: same_word("stop", "stopping") holds, but
  // "stopping" stems to "stopp", and "stop" does not match it.
  return Stem::of(unicode::to_lower(a)).matches(unicode::to_lower(b));
}

}  // namespace tessalo::core::markup
