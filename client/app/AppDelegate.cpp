/*
 * Keeps the one delegate that shared() returns, set by the constructor and cleared by its own
 * destructor. openLink records parsed links and routes them; before finishLaunching they queue in
 * pendingURLs_, which launch drains once through route. Launch also starts the updater, restores a
 * pane saved before an update relaunch, and after 1.5 seconds opens a main window if none exists.
 */
#include "AppDelegate.h"

#include "foundation/FlightRecorder.h"
#include "navigation/SettingsWindow.h"
#include "updates/SettingsUpdateResume.h"
#include "updates/UpdateController.h"

#include <QPointer>
#include <QTimer>

namespace tessalo {
namespace {

AppDelegate* current = nullptr;

}  // namespace

AppDelegate::Hooks AppDelegate::Hooks::standard() {
  return Hooks{
      [] { UpdateController::shared().start(); },
      [](std::function<void(const QString&)> open) { SettingsUpdateResume::restore(open); },
      [](const QString& kind, const QString& detail) {
        FlightRecorder::shared().record(kind, detail, FlightRecorder::Level::info);
      },
  };
}

AppDelegate::AppDelegate(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
  current = this;
}

AppDelegate::~AppDelegate() {
  // Only the registered delegate clears the pointer, so destroying an older one leaves a newer one
  // in place.
  if (current == this) current = nullptr;
}

AppDelegate* AppDelegate::shared() { return current; }

bool AppDelegate::openLink(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  // The recorded text is cut to 512 characters.
  hooks_.record(QStringLiteral("app"), (QStringLiteral("link: ") + url.toString(QUrl::FullyEncoded)).left(recordedLinkLimit));
  route(url);
  return AppLink::pane(url).has_value();
}

void AppDelegate::route(const QUrl& url) {
  if (!launched_) {
    pendingURLs_.append(url);
    return;
  }
  if (const auto pane = AppLink::pane(url)) SettingsWindowController::shared().show(pane);
}

void AppDelegate::finishLaunching() {
  // A second call does nothing, so the launch steps run once.
  if (launched_) return;
  launched_ = true;
  hooks_.startUpdater();
  hooks_.restoreSettings(
      [](const QString& word) { SettingsWindowController::shared().show(SettingsPanes::fromLink(word)); });
  // Queued links go through the same checks as any other.
  const QList<QUrl> queued = std::exchange(pendingURLs_, {});
  for (const QUrl& url : queued) route(url);
  QTimer::singleShot(mainWindowCheckMs, this, [this] {
    // A window found by then means launch opened one, and nothing more is done.
    if (mainWindow()) return;
    hooks_.record(QStringLiteral("app"), QStringLiteral("no main window at launch; opening one"));
    if (openMainWindow) openMainWindow();
  });
}

void AppDelegate::showMain() {
  if (QWindow* window = mainWindow()) {
    SettingsWindowController::bringForward(window);
  } else if (openMainWindow) {
    openMainWindow();
  }
}

QWindow* AppDelegate::mainWindow() { return SettingsWindowController::shared().mainWindow(); }

}  // namespace tessalo
