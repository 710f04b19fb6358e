// How any screen asks the main window for the sign-in sheet or the account-creation sheet. The
// main window holds both, so a sheet outlives the screen that asked for it. With no main window
// to hear it, a request does nothing.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class PairingRequest : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static PairingRequest& shared();
  static PairingRequest* create(QQmlEngine*, QJSEngine*);

  Q_INVOKABLE void open() { emit requested(); }
  Q_INVOKABLE void openCreation() { emit creationRequested(); }

 signals:
  void requested();
  void creationRequested();

 private:
  // Not `using QObject::QObject`: an inherited constructor stays public, and Qt 6.4 then makes the
  // QML singleton with it instead of `create`, a second object C++ never reaches.
  PairingRequest() = default;
};

}  // namespace tessalo
