// Hostile database files: every table of whatever schema the bytes hold is read to its end.
// The reader must answer with rows or an error, never crash, hang or grow without bound.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "sqlite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("sqlite-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  auto database = tessalo::core::sqlite::Database::open(fd);
  if (!database) return 0;
  auto tables = database->tables();
  if (!tables) return 0;
  for (const auto& table : *tables) {
    auto rows = database->rows(table);
    if (!rows) continue;
    for (const auto& row : *rows) {
      for (const auto& value : row) {
        (void)value.as_i64();
        (void)value.as_text();
      }
    }
  }
  return 0;
}
