/*
 * Validates and encodes UTF-8 by hand. utf8_sequence measures one well-formed sequence at a byte
 * offset, or reports how far a bad one stayed valid. utf8_lossy walks bytes through it, copying
 * valid sequences and writing one U+FFFD per maximal ill-formed subpart, encoded by append_utf8.
 */
#include "utf8.h"

namespace tessalo::core {

// Requires at < text.size(). Returns the sequence's length, or 0 when ill-formed. In that case
// prefix holds how many leading bytes were still valid, at least 1, so a caller skips exactly the
// ill-formed subpart.
std::size_t utf8_sequence(std::string_view text, std::size_t at, std::size_t& prefix) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  prefix = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  // Leads C0 and C1 would only encode overlong forms, and continuation bytes or F5 and above never
  // lead, so all of them fall to the final branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Narrowed second-byte ranges reject overlong forms (E0, F0), surrogates (ED) and values above
    // U+10FFFF (F4).
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return 0;
    const unsigned char next = byte(at + i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    // For bytes E2 82 41, the 82 passes and prefix becomes 2. Then 41 fails, so one U+FFFD
    // replaces two bytes, and A is read next.
    prefix = i + 1;
  }
  return length;
}

std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  std::size_t prefix = 0;
  return utf8_sequence(text, at, prefix);
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // Runs of ASCII, most stored text, are copied whole.
    std::size_t ascii = at;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    out.append(text.substr(at, ascii - at));
    at = ascii;
    if (at == text.size()) break;
    std::size_t prefix = 0;
    if (const std::size_t length = utf8_sequence(text, at, prefix)) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      append_utf8(out, 0xFFFD);
      // prefix is at least 1, so the loop always advances.
      at += prefix;
    }
  }
  return out;
}

}  // namespace tessalo::core
