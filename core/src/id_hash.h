// Where ids land in the engine's hash tables: a hash of two 64-bit words under keys drawn once per
// process from the system's generator. Ids come from files and the service, so a fixed mix would
// let them be chosen to pile onto one slot; under unknown keys no two inputs collide more often
// than chance. Nothing stored or shown may depend on these values. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessalo::core {

struct HashKeys {
  unsigned __int128 multiplier[2];
  unsigned __int128 offset;
};

namespace detail {
// Drawn as the program loads, before any of its static initialisers runs (id_hash.cpp), so that
// reading them needs no check on the hot path.
extern HashKeys drawn_hash_keys;
}  // namespace detail

// The same for the life of the process.
inline const HashKeys& process_hash_keys() noexcept { return detail::drawn_hash_keys; }

// The high half of a * first + b * second + c modulo 2^128 with random 128-bit a, b, c is strongly
// universal: any two distinct inputs give a pair of values uniform over the keys. The fixed
// bijective mix after it keeps that and breaks up the arithmetic runs that sequential inputs
// would give a table probed linearly.
inline std::uint64_t keyed_hash(std::uint64_t first, std::uint64_t second) noexcept {
  const HashKeys& keys = process_hash_keys();
  const unsigned __int128 sum = keys.multiplier[0] * first + keys.multiplier[1] * second + keys.offset;
  auto x = static_cast<std::uint64_t>(sum >> 64);
  x ^= x >> 29;
  x *= 0xbf58476d1ce4e5b9ULL;
  return x ^ (x >> 32);
}

// For tables keyed by numbers that a file chose: an Anki package's ids, the times of answers.
struct KeyedNumberHash {
  std::size_t operator()(std::int64_t number) const noexcept {
    return static_cast<std::size_t>(keyed_hash(static_cast<std::uint64_t>(number), 0));
  }
};

}  // namespace tessalo::core
