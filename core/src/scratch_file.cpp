/*
 * Creates a file that must not already exist and keeps its descriptor until stream() hands it to a
 * FILE*. The destructor closes any descriptor still held and unlinks the path. A moved-from object
 * holds neither, so its destructor does nothing.
 */
#include "scratch_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace tessalo::core {

Expected<ScratchFile, int> ScratchFile::create(std::filesystem::path path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Unexpected{errno};
  return ScratchFile(std::move(path), fd);
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {
  other.path_.clear();
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

Expected<std::FILE*, int> ScratchFile::stream() {
  std::FILE* file = ::fdopen(fd_, "w+b");
  if (!file) return Unexpected{errno};
  fd_ = -1;
  return file;
}

}  // namespace tessalo::core
