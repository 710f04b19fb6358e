/*
 * Turns a JSON export source into a package at the user's path. The database and package are
 * written to scratch files beside the target, named with a fresh random id. export_package fills
 * and closes both files. The package is then flushed to disk through a duplicated descriptor and
 * renamed onto the target. MediaFolder supplies the pictures, opening only names of 64 lower-case
 * hexadecimal characters, and only when they are regular files, so an id cannot reach outside the
 * folder.
 */
#include "anki_export_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "os_error.h"
#include "scratch_file.h"

namespace tessalo::core {
namespace {

Unexpected<EngineError> export_failure(std::string reason) {
  return Unexpected(EngineError{EngineError::Case::Export, std::move(reason), 0});
}

Unexpected<EngineError> no_room(int error_number) {
  return export_failure("There was no room to write the export (" + os_error_text(error_number) + ").");
}

Unexpected<EngineError> not_saved(int error_number) {
  return export_failure("The export could not be saved (" + os_error_text(error_number) + ").");
}

bool is_picture_id(std::string_view id) {
  return id.size() == 64 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

class FileStream : public MediaStream {
 public:
  explicit FileStream(std::FILE* file) : file_(file) {}
  ~FileStream() override { std::fclose(file_); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  Expected<std::size_t, std::string> read(std::span<std::uint8_t> into) override {
    const std::size_t got = std::fread(into.data(), 1, into.size(), file_);
    // Zero bytes without an error marks the end of the file.
    if (got == 0 && std::ferror(file_)) return Unexpected(os_error_text(errno));
    return got;
  }

 private:
  std::FILE* file_;
};

}  // namespace

std::unique_ptr<MediaStream> MediaFolder::open(std::string_view media_id) {
  if (!is_picture_id(media_id)) return nullptr;
  const std::string path = (std::filesystem::path(folder_) / media_id).string();
  // Not blocking on a named pipe in the media folder; regular files ignore the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info {};
  // fdopen takes over the descriptor on success; on any failure, including a directory or a
  // device, the descriptor is closed here and nothing is returned.
  std::FILE* file = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileStream>(file);
}

// The leading dot hides the scratch files from plain listings, and the random id keeps two exports
// into the same folder apart.
std::string export_database_name(const Uuid& id) { return ".tessalo-export-" + id.to_string() + ".anki2"; }

std::string export_package_name(const Uuid& id) { return ".tessalo-export-" + id.to_string() + ".apkg"; }

Expected<AnkiExportSummary, EngineError> export_anki_file(std::string_view source_json,
                                                          const std::optional<std::string>& deck_id,
                                                          const std::string& media_dir, const std::string& out_path) {
  auto source = Source::from_json(source_json);
  if (!source) return export_failure(std::move(source.error()));

  std::filesystem::path folder = std::filesystem::path(out_path).parent_path();
  // A bare file name has an empty parent, so the scratch files go in the current directory, the
  // same directory the rename targets.
  if (folder.empty()) folder = ".";
  const Uuid id = Uuid::random_v4();
  auto database = ScratchFile::create(folder / export_database_name(id));
  if (!database) return no_room(database.error());
  auto package = ScratchFile::create(folder / export_package_name(id));
  if (!package) return no_room(package.error());

  // A second descriptor of the package outlives the writer's stream, to flush it to disk before
  // the rename makes it the user's file.
  const int package_fd = ::fcntl(package->fd(), F_DUPFD_CLOEXEC, 0);
  if (package_fd < 0) return no_room(errno);
  // Closes the duplicate on every return, after the streams declared below it have been closed.
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close_package{package_fd};
  auto database_stream = database->stream();
  if (!database_stream) return no_room(database_stream.error());
  anki_export::File database_file(*database_stream);
  auto package_stream = package->stream();
  if (!package_stream) return no_room(package_stream.error());
  anki_export::File package_file(*package_stream);

  MediaFolder media(media_dir);
  auto summary =
      anki_export::export_package(*source, deck_id, media, std::move(database_file), std::move(package_file));
  if (!summary) return export_failure(std::move(summary.error().message));
  // export_package has already closed its stream, so the flush goes through the duplicate and must
  // come before the rename; because the rename stays within one folder, it replaces any file at
  // out_path in one step.
  if (::fsync(package_fd) != 0) return not_saved(errno);
  if (::rename(package->path().c_str(), out_path.c_str()) != 0) return not_saved(errno);
  return *summary;
}

}  // namespace tessalo::core
