#include "id_hash.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tessalo::core {
namespace detail {
HashKeys drawn_hash_keys;
}  // namespace detail

namespace {

bool fill_from_system(unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::getrandom(bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Without the system's generator the time and where this process was loaded still differ from run
// to run, which no file can predict closely; splitmix64 spreads them over every byte.
void fill_from_clock(unsigned char* bytes, std::size_t size) {
  std::uint64_t state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        reinterpret_cast<std::uintptr_t>(bytes) * 0x9e3779b97f4a7c15ULL;
  for (std::size_t i = 0; i < size; ++i) {
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    bytes[i] = static_cast<unsigned char>(z ^ (z >> 31));
  }
}

// Priority 101 runs before every constructor of default priority, every C++ static initialiser
// among them, in the library or program this is linked into.
[[gnu::constructor(101)]] void draw_hash_keys() {
  unsigned char bytes[sizeof(HashKeys)];
  if (!fill_from_system(bytes, sizeof bytes)) fill_from_clock(bytes, sizeof bytes);
  std::memcpy(&detail::drawn_hash_keys, bytes, sizeof bytes);
}

}  // namespace
}  // namespace tessalo::core
