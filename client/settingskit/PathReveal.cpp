#include "PathReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace tessalo {

void DesktopFileManager::showItem(const QUrl& item, std::function<void(bool shown)> done) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    done(!watcher->isError());
  });
}

void DesktopFileManager::openFolder(const QUrl& folder) { QDesktopServices::openUrl(folder); }

namespace PathReveal {
namespace {

void openCreated(FileManager& files, const QString& folder) {
  QDir().mkpath(folder);  // a failure shows as the file manager's own complaint
  files.openFolder(QUrl::fromLocalFile(folder));
}

}  // namespace

void reveal(FileManager& files, const QString& folder, const std::optional<QString>& select) {
  if (!select || !QFileInfo::exists(*select)) {
    openCreated(files, folder);
    return;
  }
  files.showItem(QUrl::fromLocalFile(*select), [&files, folder](bool shown) {
    if (!shown) openCreated(files, folder);
  });
}

QString abbreviated(const QString& path) {
  const QString home = QDir::homePath();
  if (home.isEmpty() || home == QStringLiteral("/")) return path;
  if (path == home) return QStringLiteral("~");
  if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
  return path;
}

}  // namespace PathReveal

}  // namespace tessalo
