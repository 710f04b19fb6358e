// Unicode rules over UTF-8 text, taken from ICU. Text may come from anywhere: an ill-formed
// sequence reads as one U+FFFD per maximal ill-formed subpart (and is never white space), so
// every byte string has one defined reading and no read passes its end. Pure functions, safe
// from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessalo::core::unicode {

inline constexpr char32_t kReplacement = 0xFFFD;

// One character read from UTF-8: its scalar value (U+FFFD when ill-formed) and its length in
// bytes, at least 1.
struct Scalar {
  char32_t value;
  std::size_t length;
  bool well_formed;
};

// The character that starts at byte `at`; requires at < text.size().
Scalar decode_at(std::string_view text, std::size_t at);

// Alphabetic, or of general category Nd, Nl or No.
bool is_alphanumeric(char32_t c);

// The White_Space property.
bool is_white_space(char32_t c);

// The number of characters (scalar values, ill-formed subparts counted one each).
std::size_t scalar_count(std::string_view text);

// The full, context-sensitive lower-case mapping (root locale), so "Σ" at a word's end becomes
// "ς" and "İ" becomes "i̇". Ill-formed sequences are kept as they are.
std::string to_lower(std::string_view text);

}  // namespace tessalo::core::unicode

namespace tessalo::core {

// `text` without the Unicode white space (the White_Space property, line breaks included) at
// either end. Bytes that are not valid UTF-8 are never white space and stay.
std::string_view trim_white_space(std::string_view text);

}  // namespace tessalo::core
