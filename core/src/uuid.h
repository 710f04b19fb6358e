// Uuid: 16 bytes, compared as unsigned bytes from the first, which is also the order of their
// lower-case hyphenated texts. Parsing accepts every textual form the engine reads; writing
// always gives the lower-case hyphenated form. A plain value, safe to share between threads.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
  // The same text without a string to hold it, for writing many ids where they go.
  std::array<char, 36> hyphenated() const;

  friend auto operator<=>(const Uuid&, const Uuid&) = default;
  friend bool operator==(const Uuid&, const Uuid&) = default;
};

// A namespace constant written as its hyphenated text; the caller supplies a valid literal.
Uuid uuid_constant(std::string_view hyphenated);

}  // namespace tessalo::core

template <>
struct std::hash<tessalo::core::Uuid> {
  std::size_t operator()(const tessalo::core::Uuid& id) const noexcept {
    std::uint64_t h = 0;
    for (int i = 0; i < 8; ++i) h = (h << 8) | id.bytes[static_cast<std::size_t>(i)];
    std::uint64_t l = 0;
    for (int i = 8; i < 16; ++i) l = (l << 8) | id.bytes[static_cast<std::size_t>(i)];
    return static_cast<std::size_t>(h ^ (l * 0x9e3779b97f4a7c15ULL));
  }
};
