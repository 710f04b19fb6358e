// The sign-out sheet: its heading, what signing out does, the warning of answers not yet sent
// with the offer to send them first, and the sign-out itself. Main thread only.
#pragma once

#include "AccountStatus.h"
#include "SettingsFacts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class SignOutSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY changed)
  Q_PROPERTY(QString explanation READ explanation CONSTANT)
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(bool syncFirstShown READ syncFirstShown NOTIFY changed)
  Q_PROPERTY(bool syncFirstEnabled READ syncFirstEnabled NOTIFY changed)

 public:
  explicit SignOutSheetModel(QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  void setStatus(AccountStatus* status) { status_ = status; }

  QString heading() const;
  static QString explanation();
  // Empty when every answer has reached the server.
  QString notice() const { return pendingNotice(facts_.pendingUploads); }
  bool syncFirstShown() const { return facts_.pendingUploads >= 1; }
  bool syncFirstEnabled() const { return syncFirstShown() && !facts_.syncing; }

  static QString pendingNotice(int pending);

  // Sends the waiting answers; the sheet stays.
  Q_INVOKABLE void syncFirst();
  // Signs out, empties the account model, then tells the sheet it is done.
  Q_INVOKABLE void signOut();

 signals:
  void storeChanged();
  void changed();
  void succeeded();

 private:
  void rebuild();

  QPointer<Store> store_;
  QPointer<AccountStatus> status_;
  SettingsFacts facts_;
};

}  // namespace tessalo
