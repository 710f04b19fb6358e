#include "unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace tessalo::core {
namespace {

// Decodes through a window of at most four bytes, so any text length is safe for ICU's int32
// macros. Bytes that are not UTF-8 are never white space.
bool white_space_at_front(std::string_view text, std::size_t& width) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t window = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 4));
  std::int32_t offset = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, offset, window, c);
  width = static_cast<std::size_t>(offset);
  return c >= 0 && u_isUWhiteSpace(c);
}

bool white_space_at_back(std::string_view text, std::size_t& width) {
  std::size_t window = std::min<std::size_t>(text.size(), 4);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + text.size() - window);
  std::int32_t offset = static_cast<std::int32_t>(window);
  UChar32 c = 0;
  U8_PREV(bytes, 0, offset, c);
  width = window - static_cast<std::size_t>(offset);
  return c >= 0 && u_isUWhiteSpace(c);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty() && white_space_at_front(text, width)) text.remove_prefix(width);
  while (!text.empty() && white_space_at_back(text, width)) text.remove_suffix(width);
  return text;
}

}  // namespace tessalo::core
