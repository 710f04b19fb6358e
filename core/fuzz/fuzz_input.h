// Splits a fuzz input into a text and an optional second argument at its first zero byte, so
// one input exercises both arguments of a two-argument text operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace tessalo::core::fuzz {

struct TwoTexts {
  std::string_view text;
  std::optional<std::string_view> second;
};

inline TwoTexts split_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto zero = input.find('\0');
  if (zero == std::string_view::npos) return {input, std::nullopt};
  return {input.substr(0, zero), input.substr(zero + 1)};
}

// A broken invariant is a finding: stop so the fuzzer keeps the input.
inline void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace tessalo::core::fuzz
