// Card text markup: text between two "**" markers is bold. Turns a text into styled spans,
// strips the markup to plain text, and emphasises a key word (or a phrase of up to three words)
// in any of its common English inflected forms. Pure functions of their arguments; any byte
// string is accepted (ill-formed UTF-8 reads as U+FFFD, which is never part of a word).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessalo::core::markup {

// One run of text. In a result `text` is never empty and no two neighbours share `bold`.
struct Span {
  std::string text;
  bool bold = false;

  friend bool operator==(const Span&, const Span&) = default;
};

// The bold runs of `text`. Markers pair from the left; an unpaired last marker and an empty
// pair ("****") stay as literal characters.
std::vector<Span> spans(std::string_view text);

// The texts of `spans(text)` joined with nothing between them.
std::string plain(std::string_view text);

// A word: a run that starts with an alphanumeric character and continues over alphanumeric
// characters, taking in "'", "-" or U+2019 only when an alphanumeric character follows. As the
// byte range [begin, end) of the text it was found in.
struct WordRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const WordRange&, const WordRange&) = default;
};

std::vector<WordRange> words(std::string_view text);

// The matching form of one lower-case key word: the word itself and, for words of four or more
// characters, the base its inflected forms are built on.
struct Stem {
  std::string word;
  std::optional<std::string> base;

  static Stem of(std::string_view lower_word);

  // Whether the lower-case `candidate` is a form of the word.
  bool matches(std::string_view candidate) const;

  friend bool operator==(const Stem&, const Stem&) = default;
};

// The spans of `text`, with every run of words in its plain spans that is a form of the key's
// one to three words, separated by white space only, made bold. Without a key, or with a key of
// no words or more than three, the spans of `text` unchanged.
std::vector<Span> emphasize(std::string_view text, std::optional<std::string_view> key);

// Whether `b` is a form of the single word `a`, ignoring case.
bool same_word(std::string_view a, std::string_view b);

}  // namespace tessalo::core::markup
