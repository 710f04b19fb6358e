#include "kit/HardwareKeyboard.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace tessalo {

HardwareKeyboard* HardwareKeyboard::shared() {
  static HardwareKeyboard* const instance = new HardwareKeyboard(qApp);
  return instance;
}

HardwareKeyboard* HardwareKeyboard::create(QQmlEngine*, QJSEngine*) {
  HardwareKeyboard* instance = shared();
  QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
  return instance;
}

void HardwareKeyboard::setConnected(bool connected) {
  if (m_connected == connected) return;
  m_connected = connected;
  emit connectedChanged();
}

}  // namespace tessalo
