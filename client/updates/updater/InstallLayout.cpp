/*
 * Derives an install's paths from the running program's location and carries out the disk steps of
 * putting a new version in place. of() fixes root_, runningName_ and programName_, and every other
 * method builds its paths from those three. A version is unpacked into a scratch folder. settle()
 * then renames it to its version folder, and switchCurrent() points "current" at it. sweep()
 * clears what interrupted runs leave behind.
 */
#include "InstallLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tessalo {
namespace {

const QString versionsName = QStringLiteral("versions");
const QString currentLinkName = QStringLiteral("current");

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Flushes one file or folder with fsync. O_DIRECTORY makes the open fail on a non-folder when a
// folder is asked for. Syncing a folder is what makes a rename inside it last. Returns false when
// either the open or the fsync fails.
bool syncPath(const QString& path, bool folder) {
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  ::close(descriptor);
  return synced;
}

// Reads errno, so it must run right after the failing call.
QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

std::optional<InstallLayout> InstallLayout::of(const QString& executable) {
  // Resolving links first means a program started as "/opt/t/current/bin/tessalo" is seen at
  // "/opt/t/versions/1.2/bin/tessalo". That gives root "/opt/t", running version "1.2" and program
  // "tessalo". An unresolvable path comes back empty and fails the exists check.
  const QFileInfo program(QFileInfo(executable).canonicalFilePath());
  if (!program.exists()) return std::nullopt;
  QDir bin = program.dir();
  if (bin.dirName() != u"bin") return std::nullopt;
  QDir version = bin;
  if (!version.cdUp()) return std::nullopt;
  QDir versions = version;
  if (!versions.cdUp() || versions.dirName() != versionsName) return std::nullopt;
  QDir root = versions;
  if (!root.cdUp()) return std::nullopt;
  if (!QFileInfo(root.filePath(currentLinkName)).isSymLink()) return std::nullopt;
  InstallLayout layout;
  layout.root_ = root.absolutePath();
  layout.runningName_ = version.dirName();
  layout.programName_ = program.fileName();
  return layout;
}

QString InstallLayout::versionsFolder() const { return root_ + u'/' + versionsName; }

QString InstallLayout::folderOf(const QString& version) const { return versionsFolder() + u'/' + version; }

QString InstallLayout::programOf(const QString& version) const {
  return folderOf(version) + QStringLiteral("/bin/") + programName_;
}

bool InstallLayout::writable() const {
  // New version folders need the versions folder to be writable and searchable, and the link
  // rename needs the same of the root.
  return ::access(QFile::encodeName(versionsFolder()).constData(), W_OK | X_OK) == 0 &&
         ::access(QFile::encodeName(root_).constData(), W_OK | X_OK) == 0;
}

QString InstallLayout::scratch(const QString& kind) const {
  return versionsFolder() + QStringLiteral("/.") + kind + u'-' + uuid();
}

QString InstallLayout::currentName() const {
  const QString target = QFileInfo(root_ + u'/' + currentLinkName).symLinkTarget();
  // A link to "versions/1.3" gives "1.3"; a missing "current", or one that is not a link, gives an
  // empty text.
  return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

void InstallLayout::sweep() const {
  const QString current = currentName();
  const QDir versions(versionsFolder());
  for (const QFileInfo& entry : versions.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
    const QString name = entry.fileName();
    // Scratch names are removed whatever else they match, so sweeping during a download or staging
    // would delete the folder in use.
    const bool scratch = name.startsWith(QStringLiteral(".download-")) || name.startsWith(QStringLiteral(".staging-"));
    if (!scratch && (name == runningName_ || name == current)) continue;
    // Links are removed, not followed, so a link to a folder elsewhere loses only the link itself.
    if (entry.isDir() && !entry.isSymLink()) {
      QDir(entry.filePath()).removeRecursively();
    } else {
      QFile::remove(entry.filePath());
    }
  }
  const QDir root(root_);
  for (const QString& name : root.entryList({QStringLiteral(".current-*")}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
    QFile::remove(root.filePath(name));
  }
}

bool InstallLayout::syncTree(const QString& path) {
  QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  bool synced = true;
  while (it.hasNext()) {
    const QFileInfo entry(it.next());
    if (entry.isSymLink()) continue;
    // The sync comes before the && so every entry is still flushed after an earlier failure. Links
    // are skipped because opening them would follow them.
    synced = syncPath(entry.filePath(), entry.isDir()) && synced;
  }
  return syncPath(path, true) && synced;
}

std::optional<QString> InstallLayout::settle(const QString& staging, const QString& version) const {
  // Content reaches the disk before its final name appears, so a crash cannot leave a named
  // version folder with missing files.
  if (!syncTree(staging)) return QStringLiteral("The new version could not be written to disk.");
  const QString destination = folderOf(version);
  if (version == runningName_) return QStringLiteral("That version is already running.");
  // A leftover folder of this version is removed so the rename can take its place; the check above
  // keeps it from ever being the running one.
  if (QFileInfo::exists(destination) && !QDir(destination).removeRecursively()) {
    return QStringLiteral("An earlier copy of version %1 could not be removed.").arg(version);
  }
  if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(destination).constData()) != 0) {
    return QStringLiteral("The new version could not be moved into place (%1).").arg(systemReason());
  }
  syncPath(versionsFolder(), true);
  return std::nullopt;
}

std::optional<QString> InstallLayout::switchCurrent(const QString& version) const {
  const QString link = root_ + QStringLiteral("/.current-") + uuid();
  // The target is relative, so "current" keeps working if the root is moved.
  const QByteArray target = QFile::encodeName(versionsName + u'/' + version);
  if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0) {
    return QStringLiteral("The link to the new version could not be made (%1).").arg(systemReason());
  }
  // Renaming over "current" swaps it in one step, so readers see either the old target or the new
  // one.
  if (::rename(QFile::encodeName(link).constData(), QFile::encodeName(root_ + u'/' + currentLinkName).constData()) != 0) {
    // Taken before the removal, which could change errno.
    const QString reason = systemReason();
    QFile::remove(link);
    return QStringLiteral("The new version could not be made current (%1).").arg(reason);
  }
  syncPath(root_, true);
  return std::nullopt;
}

}  // namespace tessalo
