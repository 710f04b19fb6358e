// The deck list's account sheet: it never stays on screen, it brings up Settings at the Account
// pane, where the account's cards are.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class AccountView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static AccountView* create(QQmlEngine*, QJSEngine*) { return new AccountView; }

  Q_INVOKABLE static void show();
};

}  // namespace tessalo
