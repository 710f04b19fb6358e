// Uuid: 16 bytes, compared as unsigned bytes from the first, which is also the order of their
// lower-case hyphenated texts. Parsing accepts every textual form the engine reads; writing
// always gives the lower-case hyphenated form. A plain value, safe to share between threads.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "id_hash.h"

namespace tessalo::core {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  static constexpr Uuid nil() { return {}; }
  bool is_nil() const { return *this == Uuid{}; }

  // 32 hex digits; 8-4-4-4-12 (36 chars); that form in braces (38); or "urn:uuid:" and that form
  // (45). Hex digits in either case; nothing else, not even white space.
  static std::optional<Uuid> parse(std::string_view text);

  // A fresh random (version 4) id from the operating system's generator.
  static Uuid random_v4();

  // The RFC 4122 name-based (version 5, SHA-1) id of `name` under `namespace_id`.
  static Uuid name_based_v5(const Uuid& namespace_id, std::string_view name);

  // The lower-case hyphenated text, 36 characters.
  std::string to_string() const;
  static constexpr std::size_t text_size = 36;
  // Writes that text to out[0, text_size), for callers that keep it off the heap.
  void write_text(char* out) const;

  // As two big-endian halves rather than byte by byte: the log compares ids by the million.
  friend std::strong_ordering operator<=>(const Uuid& a, const Uuid& b) {
    const std::uint64_t a_high = a.half(0), b_high = b.half(0);
    if (a_high != b_high) return a_high <=> b_high;
    return a.half(8) <=> b.half(8);
  }
  friend bool operator==(const Uuid& a, const Uuid& b) {
    return a.half(0) == b.half(0) && a.half(8) == b.half(8);
  }

 private:
  std::uint64_t half(std::size_t first) const {
    std::uint64_t value = 0;
    for (std::size_t i = first; i < first + 8; ++i) value = value << 8 | bytes[i];
    return value;
  }

 public:
};

// A namespace constant written as its hyphenated text; the caller supplies a valid literal.
Uuid uuid_constant(std::string_view hyphenated);

}  // namespace tessalo::core

// Keyed per process (id_hash.h): ids come from files and the service, which must not be able to
// choose where they land.
template <>
struct std::hash<tessalo::core::Uuid> {
  std::size_t operator()(const tessalo::core::Uuid& id) const noexcept {
    std::uint64_t first = 0, second = 0;
    std::memcpy(&first, id.bytes.data(), sizeof first);
    std::memcpy(&second, id.bytes.data() + sizeof first, sizeof second);
    return static_cast<std::size_t>(tessalo::core::keyed_hash(first, second));
  }
};
