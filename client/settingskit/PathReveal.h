// Showing a folder, or a file selected inside it, in the desktop's file manager. The file manager
// sits behind a small interface so tests see what was asked; the desktop's is reached over D-Bus
// (org.freedesktop.FileManager1), asynchronously, and any failure falls back to opening the folder.
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Shows the item selected; `done` learns whether the file manager took the request.
  virtual void showItem(const QUrl& item, std::function<void(bool shown)> done) = 0;
  virtual void openFolder(const QUrl& folder) = 0;
};

// FileManager1.ShowItems on the session bus; opening goes through the desktop's URL handler.
class DesktopFileManager final : public FileManager {
 public:
  void showItem(const QUrl& item, std::function<void(bool shown)> done) override;
  void openFolder(const QUrl& folder) override;
};

namespace PathReveal {
// With `select` naming something that exists, shows it selected; otherwise (or when the file
// manager refuses) creates `folder` with its parents, if missing, and opens it. `files` must
// outlive the file manager's answer.
void reveal(FileManager& files, const QString& folder, const std::optional<QString>& select);
// "~" in place of the home folder at the start of a path.
QString abbreviated(const QString& path);
}  // namespace PathReveal

}  // namespace tessalo
