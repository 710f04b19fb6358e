#include "SafeFile.h"

#include "DescribedError.h"
#include "ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessalo {

std::optional<QString> makeFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return std::nullopt;
  // Create parents one by one so that only the folders made here are narrowed to the user.
  const QString parent = QFileInfo(path).absolutePath();
  if (parent != path) {
    if (auto problem = makeFolder(parent)) return problem;
  }
  if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
      !QFileInfo(path).isDir()) {
    return QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(path));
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
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return fileFailure(path, QStringLiteral("written"), file.errorString());
  }
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  for (const QByteArrayView piece : pieces) {
    if (file.write(piece.data(), piece.size()) == piece.size()) continue;
    const QString reason = file.errorString();
    file.cancelWriting();
    return fileFailure(path, QStringLiteral("written"), reason);
  }
  if (beforeReplace) beforeReplace();
  if (!file.commit()) {
    return fileFailure(path, QStringLiteral("replaced"), file.errorString());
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
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 count = source.read(buffer.data(), buffer.size());
    if (count < 0) {
      out.cancelWriting();
      const QString reason = source.errorString();
      return reason.isEmpty() ? QStringLiteral("The exported file could not be read.") : reason;
    }
    if (count == 0) break;
    if (out.write(buffer.constData(), count) != count) {
      const QString reason = out.errorString();
      out.cancelWriting();
      return reason;
    }
  }
  if (!out.commit()) return out.errorString();
  return std::nullopt;
}

}  // namespace tessalo
