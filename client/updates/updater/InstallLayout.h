// Where versions live: "<root>/versions/<version>/" each, "<root>/current" a link to the one the
// desktop entry starts ("<root>/current/bin/tessalo"). A new version is unpacked beside the
// running one and made current by renaming a new link over "current", so a crash at any point
// leaves either the old or the new link, and the running version's folder is never touched.
#pragma once

#include <QString>

#include <optional>

namespace tessalo {

class InstallLayout {
 public:
  // The layout the program at `executable` runs from, when it is "<root>/versions/<v>/bin/<name>"
  // and "<root>/current" is a link.
  static std::optional<InstallLayout> of(const QString& executable);

  const QString& root() const { return root_; }
  QString versionsFolder() const;
  QString folderOf(const QString& version) const;
  QString programOf(const QString& version) const;
  QString runningVersionFolder() const { return folderOf(runningName_); }
  // New versions can be put beside the running one.
  bool writable() const;

  // A fresh scratch path in the versions folder: ".download-<uuid>" or ".staging-<uuid>".
  QString scratch(const QString& kind) const;
  // Removes scratch of interrupted installs and every version folder other than the running one
  // and the one "current" names.
  void sweep() const;
  // Flushes the unpacked folder to disk and renames it to `version`. The reason on failure.
  std::optional<QString> settle(const QString& staging, const QString& version) const;
  // Points "current" at `version` by renaming a new link over it. The reason on failure.
  std::optional<QString> switchCurrent(const QString& version) const;
  // The version folder "current" names, or an empty text.
  QString currentName() const;

  // Every file and folder under `path` and `path` itself reach the disk.
  static bool syncTree(const QString& path);

 private:
  QString root_;
  QString runningName_;
  QString programName_;
};

}  // namespace tessalo
