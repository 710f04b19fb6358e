/*
 * Routes addresses through a stack of handlers kept in install order: open asks the newest first
 * and stops at the first that takes the address, otherwise calling fallback, which starts as
 * openOutside. SettingsLinkHandler ties a QML callable to that stack. It installs only while its
 * component is complete and active, and removes its entry when deactivated or destroyed.
 */
#include "SettingsLinks.h"

#include "kit/CppOwned.h"
#include "navigation/SettingsWindow.h"

#include <QDesktopServices>

namespace tessalo {

SettingsLinks::SettingsLinks() : fallback(&SettingsLinks::openOutside) {}

SettingsLinks& SettingsLinks::shared() {
  static SettingsLinks* links = new SettingsLinks();
  return *links;
}

SettingsLinks* SettingsLinks::create(QQmlEngine*, QJSEngine*) { return cppOwned(shared()); }

int SettingsLinks::install(Handler handler) {
  // Ids start at 1 and only grow, so 0 stays free to mean "not installed" in SettingsLinkHandler.
  const int id = nextID_++;
  handlers_.append({id, std::move(handler)});
  return id;
}

void SettingsLinks::remove(int id) {
  handlers_.removeIf([id](const Installed& installed) { return installed.id == id; });
}

void SettingsLinks::open(const QUrl& url) {
  // A handler may install or remove handlers while it runs: walk a copy.
  const QList<Installed> stack = handlers_;
  // The reverse walk lets the last installed handler see the address first.
  for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
    if (it->handler(url)) return;
  }
  // Tests may empty fallback, and then an address no handler takes is dropped.
  if (fallback) fallback(url);
}

void SettingsLinks::openOutside(const QUrl& url) {
  if (const auto pane = AppLink::pane(url)) {
    SettingsWindowController::shared().show(pane);
    return;
  }
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto")) {
    QDesktopServices::openUrl(url);
  }
}

SettingsLinkHandler::~SettingsLinkHandler() {
  if (id_ != 0) SettingsLinks::shared().remove(id_);
}

void SettingsLinkHandler::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  refresh();
  emit activeChanged();
}

void SettingsLinkHandler::setHandle(const QJSValue& handle) {
  handle_ = handle;
  emit handleChanged();
}

void SettingsLinkHandler::componentComplete() {
  complete_ = true;
  refresh();
}

void SettingsLinkHandler::refresh() {
  const bool wanted = complete_ && active_;
  // Only a switch between installed and not installed acts; an active handler set before
  // componentComplete installs nothing until completion.
  if (wanted == (id_ != 0)) return;
  if (!wanted) {
    SettingsLinks::shared().remove(std::exchange(id_, 0));
    return;
  }
  // The lambda captures this; the destructor's remove keeps the stack from calling a destroyed
  // handler.
  id_ = SettingsLinks::shared().install([this](const QUrl& url) {
    if (!handle_.isCallable()) return false;
    const QJSValue taken = handle_.call({QJSValue(url.toString())});
    // Only an explicit false passes the address on; undefined, an error value or anything else
    // counts as taken.
    return !(taken.isBool() && !taken.toBool());
  });
}

}  // namespace tessalo
