// Hostile package files: the archive, the Zstandard frames, the collection database and the
// media map are all outside bytes. The same bytes are also read as a media map on their own.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "anki.h"
#include "plan.h"

namespace {
// Smaller than the real cap so that a bomb is stopped well inside the fuzzer's memory limit.
constexpr std::uint64_t fuzz_cap = 64u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessalo::core::anki;
  (void)parse_media_map({data, size});

  const int input = ::memfd_create("anki-fuzz-input", MFD_CLOEXEC);
  const int scratch = ::memfd_create("anki-fuzz-scratch", MFD_CLOEXEC);
  if (input >= 0 && scratch >= 0 && (size == 0 || ::write(input, data, size) == static_cast<ssize_t>(size))) {
    ::lseek(input, 0, SEEK_SET);
    auto collection = read_package(input, scratch, fuzz_cap);
    if (collection) {
      (void)collection->seeds();
      (void)plan(*collection, "user", {});
    }
  }
  if (input >= 0) ::close(input);
  if (scratch >= 0) ::close(scratch);
  return 0;
}
