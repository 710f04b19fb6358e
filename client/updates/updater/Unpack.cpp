/*
 * Unpacks a compressed tar archive into an existing folder, applying its own checks before
 * libarchive writes anything. extract() reads entries one at a time. Each entry must pass the
 * compression check, the entry and byte limits and refusal(), whose path tests come from
 * relativeParts() and linkStaysInside(). The entry is then given a path under the folder's
 * canonical path and written by libarchive's disk writer. The first failure stops the unpack and
 * returns its reason.
 */
#include "Unpack.h"

#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <sys/stat.h>

namespace tessalo::Unpack {
namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString failure(archive* a, const QString& what) {
  const char* reason = archive_error_string(a);
  // Appends libarchive's own reason when it has one.
  return reason ? QStringLiteral("%1 (%2)").arg(what, QString::fromUtf8(reason)) : what;
}

// The path's parts with "." dropped; absent when it is absolute or climbs with "..".
std::optional<QStringList> relativeParts(const QString& path) {
  // For example, "./bin//x" gives ["bin", "x"], while "/bin", "a/../b" and an empty path give
  // nothing. A path of only "." gives an empty list.
  if (path.isEmpty() || path.startsWith(u'/')) return std::nullopt;
  QStringList parts;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u"..") return std::nullopt;
    if (part != u".") parts.append(part);
  }
  return parts;
}

std::optional<QString> refusal(archive_entry* entry) {
  // Uses the UTF-8 name when libarchive has one, otherwise the raw name.
  const QString path = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                            : archive_entry_pathname(entry));
  const auto parts = relativeParts(path);
  if (!parts) return QStringLiteral("The archive names a place outside its folder: %1").arg(path);
  // Hard links are refused outright, whatever they name.
  if (archive_entry_hardlink(entry) != nullptr) return QStringLiteral("The archive holds a hard link: %1").arg(path);
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
      return std::nullopt;
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      if (target == nullptr || !linkStaysInside(path, QString::fromUtf8(target))) {
        return QStringLiteral("The archive holds a link leading outside its folder: %1").arg(path);
      }
      return std::nullopt;
    }
    // Devices, pipes, sockets and every other type land here.
    default:
      return QStringLiteral("The archive holds a device or other special file: %1").arg(path);
  }
}

}  // namespace

bool linkStaysInside(const QString& entryPath, const QString& linkTarget) {
  if (linkTarget.isEmpty() || linkTarget.startsWith(u'/')) return false;
  auto parts = relativeParts(entryPath);
  if (!parts || parts->isEmpty()) return false;
  parts->removeLast();  // the link itself: its target resolves from its folder
  // The target is walked from the link's folder and may never climb above the archive's top. For
  // example, a link "bin/lib/x" to "../../y" goes [bin, lib] then [bin] then [] then [y], and
  // stays inside. A target of "../../../y" would need to climb out of [] and is refused.
  for (const QString& part : linkTarget.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u".") continue;
    if (part == u"..") {
      if (parts->isEmpty()) return false;
      parts->removeLast();
    } else {
      parts->append(part);
    }
  }
  return true;
}

std::optional<QString> extract(const QString& archivePath, const QString& target, const Limits& limits,
                               const std::function<void(double)>& progress) {
  const qint64 archiveSize = QFileInfo(archivePath).size();
  Reader reader(archive_read_new(), &archive_read_free);
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_xz(reader.get());
  archive_read_support_filter_zstd(reader.get());
  archive_read_support_filter_gzip(reader.get());
  if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
    return failure(reader.get(), QStringLiteral("The archive could not be opened"));
  }
  // Our own checks come first; these flags are the second line should one of them miss. Entries
  // are written under the folder's absolute path, so absolute paths are refused by our check, not
  // by the flag; the canonical path leaves no link among the folder's parents for the symlink
  // check to stop at.
  Writer writer(archive_write_disk_new(), &archive_write_free);
  // Asks libarchive to refuse paths through links or with "..", and not to replace files already
  // on disk. PERM keeps entry modes, which are trimmed below.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
  const QString canonical = QFileInfo(target).canonicalFilePath();
  // An empty canonical path means the folder does not exist; it must be made before extracting.
  if (canonical.isEmpty()) return QStringLiteral("The folder to unpack into is missing.");
  const QDir folder(canonical);
  qint64 entries = 0;
  qint64 written = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Anything other than ARCHIVE_OK, warnings included, ends the unpack.
    if (status != ARCHIVE_OK) return failure(reader.get(), QStringLiteral("The archive could not be read"));
    // Only tar, and only the three compressions: anything else libarchive might have guessed.
    const int filter = archive_filter_code(reader.get(), 0);
    // An uncompressed tar has no such filter and is refused here, at its first entry.
    if (filter != ARCHIVE_FILTER_XZ && filter != ARCHIVE_FILTER_ZSTD && filter != ARCHIVE_FILTER_GZIP) {
      return QStringLiteral("The archive is not compressed with xz, zstd or gzip.");
    }
    // Counted before the entry is examined: with a limit of 3, the fourth entry fails.
    if (++entries > limits.entryLimit) {
      return QStringLiteral("The archive holds more than %1 entries.").arg(limits.entryLimit);
    }
    if (auto refused = refusal(entry)) return refused;
    // Subtracting keeps the comparison from overflowing. With a limit of 100 and 80 bytes written,
    // an entry declaring 30 bytes is refused before any of it is written.
    if (archive_entry_size(entry) > limits.byteLimit - written) {
      return QStringLiteral("The archive unpacks to more than %1 bytes.").arg(limits.byteLimit);
    }
    // Drops the setuid, setgid and sticky bits, keeping only read, write and execute bits.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    // The checked relative path is joined to the canonical folder, so the writer gets an absolute
    // path inside it.
    const QByteArray inside = QFile::encodeName(folder.filePath(QString::fromUtf8(archive_entry_pathname(entry))));
    archive_entry_set_pathname(entry, inside.constData());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
      return failure(writer.get(), QStringLiteral("The archive could not be unpacked"));
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
      if (read == ARCHIVE_EOF) break;
      if (read != ARCHIVE_OK) return failure(reader.get(), QStringLiteral("The archive could not be read"));
      written += static_cast<qint64>(size);
      // Checked again while writing, against both the running total and the block's offset, so
      // data beyond what the header declared still counts.
      if (written > limits.byteLimit || offset > limits.byteLimit) {
        return QStringLiteral("The archive unpacks to more than %1 bytes.").arg(limits.byteLimit);
      }
      if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
        return failure(writer.get(), QStringLiteral("The archive could not be unpacked"));
      }
    }
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
      return failure(writer.get(), QStringLiteral("The archive could not be unpacked"));
    }
    if (progress && archiveSize > 0) {
      // Progress is compressed bytes read over the file's size; for example, 5 MB of 20 MB gives
      // 0.25, and min caps the value at 1.
      progress(std::min(1.0, double(archive_filter_bytes(reader.get(), -1)) / double(archiveSize)));
    }
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    return failure(writer.get(), QStringLiteral("The archive could not be unpacked"));
  }
  // Reported as done even when the archive's size was unknown.
  if (progress) progress(1.0);
  return std::nullopt;
}

}  // namespace tessalo::Unpack
