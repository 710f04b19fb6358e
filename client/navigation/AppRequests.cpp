/*
 * Keeps one instance for the whole app and hands that same one to QML through `create`. A post
 * lands after `postDelayMs`, a repeat post of a waiting name changes nothing, and a take removes
 * the name and emits `changed`.
 */
#include "AppRequests.h"

#include "kit/CppOwned.h"

#include <QTimer>

namespace tessalo {

AppRequests& AppRequests::shared() {
  static AppRequests* requests = new AppRequests();
  return *requests;
}

AppRequests* AppRequests::create(QQmlEngine*, QJSEngine*) {
  return cppOwned(shared());
}

void AppRequests::post(const QString& name) {
  QTimer::singleShot(postDelayMs, this, [this, name] {
    if (waiting_.contains(name)) return;
    waiting_.insert(name);
    emit changed();
  });
}

bool AppRequests::take(const QString& name) {
  if (!waiting_.remove(name)) return false;
  emit changed();
  return true;
}

}  // namespace tessalo
