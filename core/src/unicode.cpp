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

namespace tessalo::core {
namespace {

// The width in bytes of the white-space character that ends `text`, or 0. Decodes through a
// window of at most four bytes, so any text length is safe for ICU's 32-bit offsets.
std::size_t white_space_width_at_back(std::string_view text) {
  const std::size_t window = std::min<std::size_t>(text.size(), 4);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + text.size() - window);
  auto offset = static_cast<std::int32_t>(window);
  UChar32 c = 0;
  U8_PREV(bytes, 0, offset, c);
  if (c < 0 || !unicode::is_white_space(static_cast<char32_t>(c))) return 0;
  return window - static_cast<std::size_t>(offset);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const auto c = unicode::decode_at(text, 0);
    if (!c.well_formed || !unicode::is_white_space(c.value)) break;
    text.remove_prefix(c.length);
  }
  while (const auto width = text.empty() ? 0 : white_space_width_at_back(text)) {
    text.remove_suffix(width);
  }
  return text;
}

}  // namespace tessalo::core
