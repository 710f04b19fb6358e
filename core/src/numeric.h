// Conversions from floating point to integers that are defined for every input: NaN gives 0 and
// values beyond the target's range give its nearest bound, where a plain cast would be undefined.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace tessalo::core {

template <std::integral Int>
constexpr Int saturating_cast(double value) {
  if (std::isnan(value)) return 0;
  // The bounds as doubles: max() may round up to 2^63 or 2^64, so compare with >= there.
  constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
  if (value <= low) return std::numeric_limits<Int>::min();
  if (value >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

// Rounds half away from zero, then saturates.
template <std::integral Int>
Int saturating_round(double value) {
  return saturating_cast<Int>(std::round(value));
}

// Floor division, also for negative numerators (-1 / 86400000 is -1, not 0). The divisor is
// positive.
constexpr std::int64_t floor_div(std::int64_t numerator, std::int64_t divisor) {
  std::int64_t quotient = numerator / divisor;
  if (numerator % divisor != 0 && numerator < 0) --quotient;
  return quotient;
}

// a + b, saturated to the int64 range.
constexpr std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return result;
}

// a - b, saturated to the int64 range.
constexpr std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_sub_overflow(a, b, &result)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return result;
}

// a * b, saturated to the int64 range.
constexpr std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_mul_overflow(a, b, &result)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
  }
  return result;
}

}  // namespace tessalo::core
