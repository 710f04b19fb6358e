#include "unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tessalo::core::unicode {

Scalar decode_at(std::string_view text, std::size_t at) {
  // A UTF-8 sequence is at most four bytes, so four bytes of window decide it exactly and keep
  // ICU's 32-bit offsets in range whatever the text's size.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + at);
  const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4));
  std::int32_t offset = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, offset, window, c);
  if (c < 0) return {kReplacement, static_cast<std::size_t>(offset), false};
  return {static_cast<char32_t>(c), static_cast<std::size_t>(offset), true};
}

bool is_alphanumeric(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
  const auto category = u_charType(code);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

bool is_white_space(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += decode_at(text, at).length) ++count;
  return count;
}

std::string to_lower(std::string_view text) {
  // ICU measures strings in 32-bit lengths; nothing that long is a word, so it stays as it is.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  std::string lower;
  lower.reserve(text.size());
  icu::StringByteSink<std::string> sink(&lower);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0,
                            icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())),
                            sink, nullptr, status);
  if (U_FAILURE(status)) return std::string(text);
  return lower;
}

}  // namespace tessalo::core::unicode
