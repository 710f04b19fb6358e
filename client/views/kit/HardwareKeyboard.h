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
  using QObject::QObject;
  bool m_connected = true;
};

}  // namespace tessalo
