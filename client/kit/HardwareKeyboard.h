// Whether a keyboard is attached, which decides whether key-cap hints show. A desktop always has
// one, so it stays true; it notifies only on a change.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tessalo {

class HardwareKeyboard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)

 public:
  static HardwareKeyboard* shared();
  static HardwareKeyboard* create(QQmlEngine*, QJSEngine*);

  bool connected() const { return m_connected; }
  void setConnected(bool connected);

 signals:
  void connectedChanged();

 private:
  // Not `using QObject::QObject`: an inherited constructor stays public, and Qt 6.4 then makes the
  // QML singleton with it instead of `create`, a second object C++ never reaches.
  explicit HardwareKeyboard(QObject* parent) : QObject(parent) {}
  bool m_connected = true;
};

}  // namespace tessalo
