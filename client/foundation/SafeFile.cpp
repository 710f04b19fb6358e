#include "SafeFile.h"

#include "DescribedError.h"
#include "ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessalo {

namespace {

// The folder a file at `path` would go into, or the nearest one of its parents that exists.
QString existingFolderOf(const QString& path) {
  QFileInfo folder(QFileInfo(path).absolutePath());
  while (!folder.isDir() && !folder.isRoot()) folder.setFile(folder.absolutePath());
  return folder.absoluteFilePath();
}

// Too little room left for `needed` bytes, or no file left to make on a file system that counts
// them. The system's error is not always kept by the time a file's end fails to be written.
bool diskFull(const QString& folder, qint64 needed) {
  struct statvfs disk {};
  if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0) return false;
  if (disk.f_files > 0 && disk.f_favail == 0) return true;
  const auto block = static_cast<qint64>(disk.f_frsize);
  return static_cast<qint64>(disk.f_bavail) * block < std::max(needed, block);
}

}  // namespace

bool finishWriting(QSaveFile& file) {
  return file.flush() && ::fsync(file.handle()) == 0;
}

QString writeProblem(const QString& path, int error, const QString& systemReason, qint64 needed) {
  const QString folder = existingFolderOf(path);
  switch (error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("the disk is full");
    case EROFS: return QStringLiteral("the disk it is on is read-only");
    case EACCES:
    case EPERM: return QStringLiteral("the folder %1 cannot be written to").arg(QDir::toNativeSeparators(folder));
    default: break;
  }
  return diskFull(folder, needed) ? QStringLiteral("the disk is full") : systemReason;
}

std::optional<QString> makeFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return std::nullopt;
  // Create parents one by one so that only the folders made here are narrowed to the user.
  const QString parent = QFileInfo(path).absolutePath();
  if (parent != path) {
    if (auto problem = makeFolder(parent)) return problem;
  }
  errno = 0;
  const bool made = QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const int error = errno;
  if (!made && !QFileInfo(path).isDir()) {
    const QString cause = writeProblem(path, error, QString());
    const QString opening = QStringLiteral("The folder %1 could not be created").arg(QDir::toNativeSeparators(path));
    return cause.isEmpty() ? opening + u'.' : opening + QStringLiteral(" (") + cause + QStringLiteral(").");
  }
  return std::nullopt;
}

QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  const auto unreadable = [&] {
    return FileError(fileFailure(path, QStringLiteral("read"), file.errorString()));
  };
  if (!file.open(QIODevice::ReadOnly)) throw unreadable();
  QByteArray bytes;
  const qint64 expected = file.size();
  bytes.reserve(expected + readPadding);
  bytes.resize(expected);
  const qint64 got = file.read(bytes.data(), expected);
  if (got < 0) throw unreadable();
  bytes.truncate(got);
  // A file that grew since its size was taken is read to its end all the same.
  if (!file.atEnd()) bytes.append(file.readAll());
  if (bytes.capacity() - bytes.size() < readPadding) bytes.reserve(bytes.size() + readPadding);
  return bytes;
}

MappedFile::MappedFile(const QString& path) {
  QFile file(path);
  const auto unreadable = [&](const QString& reason) {
    return FileError(fileFailure(path, QStringLiteral("read"), reason));
  };
  if (!file.open(QIODevice::ReadOnly)) throw unreadable(file.errorString());
  const qint64 size = file.size();
  if (size <= 0) return;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto fileLength = static_cast<std::size_t>(size);
  length_ = (fileLength + static_cast<std::size_t>(readPadding) + page - 1) / page * page;
  // Zero pages first, then the file over their start: what lies past the file reads as zeros
  // and can never fault.
  void* base = mmap(nullptr, length_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base != MAP_FAILED &&
      mmap(base, fileLength, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, file.handle(), 0) != MAP_FAILED) {
    base_ = base;
    bytes_ = QByteArray::fromRawData(static_cast<const char*>(base_), static_cast<qsizetype>(size));
    return;
  }
  // A file system that cannot map files is read as any other: a mapping refused says nothing
  // about the file, which must not be taken for damaged.
  if (base != MAP_FAILED) munmap(base, length_);
  length_ = 0;
  bytes_ = readWholeFile(path);
}

MappedFile::~MappedFile() {
  bytes_ = QByteArray();
  if (base_) munmap(base_, length_);
}

std::optional<QString> writeWholeFile(const QString& path, std::initializer_list<QByteArrayView> pieces,
                                      const std::function<void()>& beforeReplace) {
  return writeWholeFileInPieces(
      path,
      [&](const PutPiece& put) {
        for (const QByteArrayView piece : pieces) {
          if (!put(piece)) return;
        }
      },
      beforeReplace);
}

std::optional<QString> writeWholeFileInPieces(const QString& path, const std::function<void(const PutPiece&)>& write,
                                              const std::function<void()>& beforeReplace) {
  return writeWholeFileInPieces(path, write, beforeReplace, nullptr);
}

namespace {

qint64 changedNs(const struct stat& status) {
  return static_cast<qint64>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

}  // namespace

WrittenFile::~WrittenFile() { ::close(handle_); }

bool WrittenFile::unchanged() const {
  struct stat status {};
  return ::fstat(handle_, &status) == 0 && status.st_size == size_ && changedNs(status) == changedNs_;
}

bool WrittenFile::copy(qint64 at, qint64 length, const PutPiece& put) const {
  if (at < 0 || length < 0 || at + length > size_) return false;
  constexpr qint64 chunk = qint64{1} << 20;
  // One buffer for every copy: fresh pages for each would cost more than the reading.
  if (buffer_.isEmpty()) buffer_.resize(chunk);
  while (length > 0) {
    const ssize_t got = ::pread(handle_, buffer_.data(), static_cast<std::size_t>(std::min(length, chunk)), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (!put(QByteArrayView(buffer_.constData(), got))) return false;
    at += got;
    length -= got;
  }
  return true;
}

std::optional<QString> writeWholeFileInPieces(const QString& path, const std::function<void(const PutPiece&)>& write,
                                              const std::function<void()>& beforeReplace,
                                              std::unique_ptr<WrittenFile>* written) {
  if (written) written->reset();
  const QString writing = QStringLiteral("written");
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) {
    const int error = errno;
    return fileFailure(path, writing, writeProblem(path, error, file.errorString()));
  }
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  std::optional<QString> failed;
  int failedErrno = 0;
  qint64 size = 0;
  write([&](QByteArrayView piece) {
    if (failed) return false;
    errno = 0;
    size += piece.size();
    if (file.write(piece.data(), piece.size()) == piece.size()) return true;
    failedErrno = errno;
    failed = file.errorString();
    return false;
  });
  if (!failed) {
    errno = 0;
    if (!finishWriting(file)) {
      failedErrno = errno;
      failed = file.errorString();
    }
  }
  if (failed) {
    file.cancelWriting();
    return fileFailure(path, writing, writeProblem(path, failedErrno, *failed, size));
  }
  if (beforeReplace) beforeReplace();
  struct stat wrote {};
  const bool known = written && ::fstat(file.handle(), &wrote) == 0;
  if (!file.commit()) {
    return fileFailure(path, QStringLiteral("replaced"), file.errorString());
  }
  // Opened again by its name, it is kept only when it is the very file written.
  if (known) {
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat opened {};
    if (handle >= 0 && ::fstat(handle, &opened) == 0 && opened.st_dev == wrote.st_dev && opened.st_ino == wrote.st_ino) {
      written->reset(new WrittenFile(handle, opened.st_size, changedNs(opened)));
    } else if (handle >= 0) {
      ::close(handle);
    }
  }
  return std::nullopt;
}

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes,
                                      const std::function<void()>& beforeReplace) {
  return writeWholeFile(path, {QByteArrayView(bytes)}, beforeReplace);
}

}  // namespace tessalo

namespace tessalo {

std::optional<QString> saveCopy(QIODevice& source, const QString& destination) {
  QSaveFile out(destination);
  out.setDirectWriteFallback(false);
  const auto failed = [&] {
    const int error = errno;
    const QString reason = writeProblem(destination, error, out.errorString());
    out.cancelWriting();
    return reason;
  };
  errno = 0;
  if (!out.open(QIODevice::WriteOnly)) return failed();
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 count = source.read(buffer.data(), buffer.size());
    if (count < 0) {
      out.cancelWriting();
      const QString reason = source.errorString();
      return reason.isEmpty() ? QStringLiteral("The exported file could not be read.") : reason;
    }
    if (count == 0) break;
    errno = 0;
    if (out.write(buffer.constData(), count) != count) return failed();
  }
  errno = 0;
  if (!finishWriting(out)) return failed();
  if (!out.commit()) return out.errorString();
  return std::nullopt;
}

}  // namespace tessalo
