// Whole-file writes for the application's own files: the bytes go to a temporary file beside the
// target, which is renamed over it in one step, so a reader (or a crash) sees either the old file
// or the new one. Files and the folders made for them are readable by the user only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tessalo {

// Creates the folder and any missing parents; folders it creates get owner-only access.
// Returns the reason on failure.
std::optional<QString> makeFolder(const QString& path);

// Why writing at `path` failed, in words for the parentheses of a sentence about the file: a full
// disk and a folder that may not be written say so, where the system says no more than "unknown
// error" (a file whose end could not be written). `error` is the errno of the failed call, 0 when
// unknown; `needed` is how many bytes the write wanted to place.
QString writeProblem(const QString& path, int error, const QString& systemReason, qint64 needed = 0);

// Writes out what a QSaveFile still buffers and waits for the disk to hold it; false, with errno
// and the file's error set, when it could not. Its commit must not run without this: a buffer
// that could not be written out does not stop the commit, which then puts a cut-off file in place.
bool finishWriting(QSaveFile& file);

// Replaces the file at `path` with `bytes` (mode 0600). Returns the reason on failure; the file
// is then as it was. `beforeReplace`, when given, runs between writing the temporary file and
// renaming it into place: tests end the process there to show what a crash leaves behind.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes,
                                      const std::function<void()>& beforeReplace = {});
// The same for a file made of consecutive pieces, which are never joined in memory.
std::optional<QString> writeWholeFile(const QString& path, std::initializer_list<QByteArrayView> pieces,
                                      const std::function<void()>& beforeReplace = {});
// Takes the next piece of a file; false once the file could not take one.
using PutPiece = std::function<bool(QByteArrayView)>;
// The same for a file whose pieces are made while it is written, so that a large one is never
// whole in memory: `write` hands them to its argument in order. When `write` throws, nothing is
// replaced and the exception goes on to the caller.
std::optional<QString> writeWholeFileInPieces(const QString& path, const std::function<void(const PutPiece&)>& write,
                                              const std::function<void()>& beforeReplace = {});

// A file this process wrote, held open for reading, so that the next write of it can copy what is
// unchanged rather than make it again. It reads the bytes it was written with for as long as it
// lives, also once a newer file has replaced it; once anything else has changed it, it is stale.
// One thread at a time.
class WrittenFile {
 public:
  ~WrittenFile();
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;

  // False once the file's size or time of change is no longer what it was when written.
  bool unchanged() const;
  // Hands `length` bytes from `at` on to `put`, a megabyte at a time. False when they could not
  // all be read, or `put` refused one.
  bool copy(qint64 at, qint64 length, const PutPiece& put) const;

 private:
  friend std::optional<QString> writeWholeFileInPieces(const QString&, const std::function<void(const PutPiece&)>&,
                                                       const std::function<void()>&, std::unique_ptr<WrittenFile>*);
  WrittenFile(int handle, qint64 size, qint64 changedNs) : handle_(handle), size_(size), changedNs_(changedNs) {}
  int handle_;
  qint64 size_;
  qint64 changedNs_;
  mutable QByteArray buffer_;
};

// The same, keeping the file just written open in `written` (empty when it could not be opened
// again as the very file written).
std::optional<QString> writeWholeFileInPieces(const QString& path, const std::function<void(const PutPiece&)>& write,
                                              const std::function<void()>& beforeReplace,
                                              std::unique_ptr<WrittenFile>* written);

// Bytes held readable past the end of what readWholeFile returns, so that a reader that loads
// whole blocks (the fast JSON reader) can take the file where it lies rather than copy it.
inline constexpr qsizetype readPadding = 64;

// The file's bytes, with at least readPadding bytes of capacity past them; throws FileError.
QByteArray readWholeFile(const QString& path);

// A whole file mapped into memory rather than read into it, followed by at least readPadding zero
// bytes. The large collection files are read this way: their pages are the ones the system already
// caches, where reading would fill as many fresh pages, which a virtual machine hands out slowly.
// Our files are replaced by renaming, never rewritten in place, so the mapping stays whole.
class MappedFile {
 public:
  // Throws FileError with readWholeFile's message.
  explicit MappedFile(const QString& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The file's bytes, valid while this lives; a copy of it is a deep copy.
  const QByteArray& bytes() const { return bytes_; }

 private:
  void* base_ = nullptr;
  std::size_t length_ = 0;
  QByteArray bytes_;
};

}  // namespace tessalo

class QIODevice;

namespace tessalo {

// Writes everything `source` yields to a temporary file beside `destination` and renames it over
// the destination at the end, keeping an existing file's permissions. On any failure the old file
// is as it was and no temporary file remains. Returns the reason on failure.
std::optional<QString> saveCopy(QIODevice& source, const QString& destination);

}  // namespace tessalo
