// Showing a folder, or a file selected inside it, in the desktop's file manager. The file manager
// sits behind a small interface so tests see what was asked; the desktop's is reached over D-Bus
// (org.freedesktop.FileManager1), asynchronously, and any failure or a file manager that does not
// answer soon falls back to opening the folder.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tessalo {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Shows the item selected; `done` learns whether the file manager took the request, and is not
  // called once the file manager is gone.
  virtual void showItem(const QUrl& item, std::function<void(bool shown)> done) = 0;
  virtual void openFolder(const QUrl& folder) = 0;
};

// FileManager1.ShowItems on the session bus, never waited for: a request not answered within
// `answerWithinMs` counts as refused. Opening goes through the desktop's URL handler.
class DesktopFileManager final : public FileManager {
 public:
  static constexpr int defaultAnswerWithinMs = 3000;

  // The session bus, reached at the first request rather than when made.
  DesktopFileManager() = default;
  DesktopFileManager(const QDBusConnection& bus, int answerWithinMs);

  void showItem(const QUrl& item, std::function<void(bool shown)> done) override;
  void openFolder(const QUrl& folder) override;

 private:
  std::optional<QDBusConnection> bus_;
  int answerWithinMs_ = defaultAnswerWithinMs;
  QObject requests_;  // parent of the requests still unanswered, which end with it
};

namespace PathReveal {
// With `select` naming something that exists, shows it selected; otherwise (or when the file
// manager refuses) creates `folder` with its parents, if missing, and opens it.
void reveal(FileManager& files, const QString& folder, const std::optional<QString>& select);
}  // namespace PathReveal

}  // namespace tessalo
