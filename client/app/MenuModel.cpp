/*
 * Backs the menu bar: its commands open Settings at a pane, post requests to the application, sync
 * the store or open the service's web pages. The sync item follows the store's mode. The updater's
 * item follows the shared update status, whose three signals are forwarded as one change signal.
 */
#include "MenuModel.h"

#include "app/AppDelegate.h"
#include "navigation/AppRequests.h"
#include "navigation/SettingsWindow.h"
#include "updates/UpdateController.h"
#include "updates/UpdateStatus.h"

#include <QDesktopServices>

namespace tessalo {
namespace {

// Only the service's own pages leave the application, and only over https.
void openWebPage(const QUrl& url) {
  if (url.scheme() == QLatin1String("https")) QDesktopServices::openUrl(url);
}

}  // namespace

MenuModel::MenuModel(QObject* parent) : MenuModel(Store::shared(), parent) {}

MenuModel::MenuModel(Store& store, QObject* parent) : QObject(parent), store_(store) {
  connect(&store_, &Store::modeChanged, this, &MenuModel::syncEnabledChanged);
  const UpdateStatus& status = UpdateStatus::shared();
  for (auto changed : {&UpdateStatus::updaterRunsChanged, &UpdateStatus::availabilityChanged,
                       &UpdateStatus::checkingChanged}) {
    connect(&status, changed, this, &MenuModel::updateItemChanged);
  }
}

bool MenuModel::updateItemShown() const { return UpdateStatus::shared().updaterRuns(); }

QString MenuModel::updateItemTitle() const {
  const UpdateStatus& status = UpdateStatus::shared();
  if (status.availability() == UpdateStatus::Availability::available) {
    return QStringLiteral("v") + status.availableVersion() + QStringLiteral(" Available");
  }
  return QStringLiteral("Check for Updates…");
}

bool MenuModel::updateItemEnabled() const {
  const UpdateStatus& status = UpdateStatus::shared();
  // An offered version keeps the item enabled even while a check runs; otherwise it is disabled
  // only during a check.
  return status.availability() == UpdateStatus::Availability::available || !status.checking();
}

void MenuModel::about() { SettingsWindowController::shared().show(SettingsPane::about); }

void MenuModel::settings() { SettingsWindowController::shared().show(std::nullopt); }

void MenuModel::exportEverything() {
  // Settings opens at the About pane before the export request is posted.
  SettingsWindowController::shared().show(SettingsPane::about);
  AppRequests::shared().post(QLatin1String(AppRequests::exportEverythingName));
}

void MenuModel::reviewLog() {
  // The main window is brought forward, or opened, before the log-review request is posted.
  showMain();
  AppRequests::shared().post(QLatin1String(AppRequests::reviewLogName));
}

void MenuModel::syncNow() {
  if (syncEnabled()) sync();
}

QCoro::Task<void> MenuModel::sync() {
  // syncNow starts this coroutine without awaiting it; the store's sync runs on in it.
  Store& store = store_;
  co_await store.sync();
}

void MenuModel::showMain() {
  if (AppDelegate* delegate = AppDelegate::shared()) delegate->showMain();
}

void MenuModel::openWebsite() { openWebPage(WebLinks::site()); }

void MenuModel::openSupport() { openWebPage(WebLinks::support()); }

void MenuModel::update() {
  const bool available = UpdateStatus::shared().availability() == UpdateStatus::Availability::available;
  SettingsWindowController::shared().show(SettingsPane::about);
  // With a version already offered, the About pane shows it and no new check starts.
  if (!available) UpdateController::shared().checkQuietly();
}

}  // namespace tessalo
