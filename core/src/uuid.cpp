/*
 * Parses the four textual forms of a 16-byte id by their length and prints the lower-case
 * hyphenated form. It also makes random version 4 ids from OpenSSL's RAND_bytes and SHA-1
 * name-based version 5 ids. Every hyphenated form goes through parse_hyphenated, which drops the
 * four hyphens into a 32-digit buffer for parse_plain_hex.
 */
#include "uuid.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "digest.h"

namespace tessalo::core {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller must pass at least 32 characters, because the indexes run to 31. Each byte is two
// digits, high digit first, so "0f" gives 0x0F.
std::optional<Uuid> parse_plain_hex(std::string_view hex) {
  Uuid id;
  for (std::size_t i = 0; i < 16; ++i) {
    int high = hex_value(hex[2 * i]);
    int low = hex_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    id.bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return id;
}

std::optional<Uuid> parse_hyphenated(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  // On the stack: ids are parsed by the million when a collection opens.
  std::array<char, 32> hex;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Hyphens must sit exactly at 8, 13, 18 and 23 and nowhere else, so exactly 32 digits reach
    // the buffer.
    bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place != (text[i] == '-')) return std::nullopt;
    if (!hyphen_place) hex[digits++] = text[i];
  }
  return parse_plain_hex(std::string_view(hex.data(), hex.size()));
}

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
  constexpr std::string_view urn_prefix = "urn:uuid:";
  switch (text.size()) {
    case 32:
      return parse_plain_hex(text);
    case 36:
      return parse_hyphenated(text);
    case 38:
      // The braces must wrap the text; the 36 characters inside are then checked as the hyphenated
      // form.
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return parse_hyphenated(text.substr(1, 36));
    case 45:
      if (!text.starts_with(urn_prefix)) return std::nullopt;
      // The 9-character prefix leaves exactly 36 characters for the hyphenated form.
      return parse_hyphenated(text.substr(urn_prefix.size()));
    default:
      return std::nullopt;
  }
}

Uuid Uuid::random_v4() {
  Uuid id;
  if (RAND_bytes(id.bytes.data(), static_cast<int>(id.bytes.size())) != 1) {
    throw std::runtime_error("the system's random number generator failed");
  }
  // Sets the top nibble of byte 6 to 4 (the version) and the top two bits of byte 8 to 10 (the RFC
  // 4122 variant); the other 122 bits stay random.
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
  return id;
}

Uuid Uuid::name_based_v5(const Uuid& namespace_id, std::string_view name) {
  // Making a hasher costs more than hashing a short name: each thread keeps one.
  thread_local Sha1 hasher;
  hasher.update(namespace_id.bytes);
  hasher.update(name);
  Sha1Digest digest = hasher.finish();
  Uuid id;
  // A SHA-1 digest has 20 bytes; only the first 16 are kept, before the version and variant bits
  // are set.
  std::copy_n(digest.begin(), 16, id.bytes.begin());
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x50);
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
  return id;
}

std::string Uuid::to_string() const {
  const std::array<char, 36> text = hyphenated();
  return std::string(text.data(), text.size());
}

std::array<char, 36> Uuid::hyphenated() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::array<char, 36> text{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 layout.
    if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
    text[at++] = digits[bytes[i] >> 4];
    text[at++] = digits[bytes[i] & 0x0F];
  }
  return text;
}

Uuid uuid_constant(std::string_view hyphenated) {
  auto id = Uuid::parse(hyphenated);
  if (!id) throw std::logic_error("malformed UUID constant");
  return *id;
}

}  // namespace tessalo::core
