// A scratch file: created new (never reused) for reading and writing, and removed when the object
// goes, whatever happened in between. One owner; not shared between threads.
#pragma once

#include <cstdio>
#include <filesystem>

#include "expected.h"

namespace tessalo::core {

class ScratchFile {
 public:
  // Creates `path` exclusively with permission bits 0666 before the process's file-creation mask.
  // The failure is the system's error number.
  static Expected<ScratchFile, int> create(std::filesystem::path path);

  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&&) = delete;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  // Closes the descriptor if still held and removes the path; a failed removal is ignored.
  ~ScratchFile();

  const std::filesystem::path& path() const { return path_; }
  // The open descriptor; -1 once handed to a stream.
  int fd() const { return fd_; }

  // A buffered stream over the descriptor, owned by the caller and owning the descriptor from
  // then on; the path stays this object's. The failure is the system's error number.
  Expected<std::FILE*, int> stream();

 private:
  ScratchFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace tessalo::core
