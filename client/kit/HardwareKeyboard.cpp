/*
 * Keeps one process-wide instance, parented to the application, for both C++ (shared) and QML
 * (create). create marks it C++-owned, so the engine never deletes it.
 */
#include "kit/HardwareKeyboard.h"

#include "kit/CppOwned.h"

#include <QCoreApplication>

namespace tessalo {

HardwareKeyboard* HardwareKeyboard::shared() {
  static HardwareKeyboard* const instance = new HardwareKeyboard(qApp);
  return instance;
}

HardwareKeyboard* HardwareKeyboard::create(QQmlEngine*, QJSEngine*) { return cppOwned(*shared()); }

void HardwareKeyboard::setConnected(bool connected) {
  if (m_connected == connected) return;
  m_connected = connected;
  emit connectedChanged();
}

}  // namespace tessalo
