/*
 * Shows a path in the desktop's file manager. reveal() asks the FileManager to show an existing
 * item selected; otherwise it creates and opens the folder, and it falls back to the folder when
 * the show is refused. DesktopFileManager sends ShowItems over D-Bus without blocking and reports
 * the reply through the callback.
 */
#include "PathReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace tessalo {

DesktopFileManager::DesktopFileManager(const QDBusConnection& bus, int answerWithinMs)
    : bus_(bus), answerWithinMs_(answerWithinMs) {}

void DesktopFileManager::showItem(const QUrl& item, std::function<void(bool shown)> done) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // One URI and an empty startup id, the two arguments ShowItems takes.
  call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
  // No answer within the time is an error reply of its own, so the folder opens instead.
  if (!bus_) bus_ = QDBusConnection::sessionBus();
  // Parenting the watcher to requests_ deletes it, and silences its callback, when this object
  // goes.
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, answerWithinMs_), &requests_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    // Any error reply, the timeout included, counts as not shown.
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
  // No selection, or one that does not exist on disk, skips the D-Bus call entirely.
  if (!select || !QFileInfo::exists(*select)) {
    openCreated(files, folder);
    return;
  }
  files.showItem(QUrl::fromLocalFile(*select), [&files, folder](bool shown) {
    if (!shown) openCreated(files, folder);
  });
}

}  // namespace PathReveal

}  // namespace tessalo
