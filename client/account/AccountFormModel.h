// What the sign-in and the account-creation sheets share: the two fields, the shown password, the
// service's address, the store's busy flag and failure text, and when the sheet may close. The
// password lives only here, and only while the sheet is open. Main thread only.
//
// A sheet closes on `succeeded`, once the store has handed the collection over: `mode` paired
// and the store loading, or its sign-in ended paired. Closing on the first turn to paired would
// hide a hand-over that fails and turns the store back.
#pragma once

#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class AccountFormModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY changed)
  Q_PROPERTY(QString host READ host NOTIFY storeChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
  Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
  Q_PROPERTY(QString eyeIcon READ eyeIcon NOTIFY changed)
  Q_PROPERTY(QString eyeLabel READ eyeLabel NOTIFY changed)

 public:
  using QObject::QObject;

  Store* store() const { return store_; }
  void setStore(Store* store);
  QString email() const { return email_; }
  void setEmail(const QString& email);
  QString password() const { return password_; }
  void setPassword(const QString& password);
  bool showPassword() const { return showPassword_; }
  void setShowPassword(bool shown);
  // The service's address, a host name without a scheme.
  QString host() const;
  bool busy() const { return store_ && store_->signingIn(); }
  virtual QString error() const;
  virtual bool canSubmit() const = 0;
  virtual QString buttonTitle() const = 0;
  QString eyeIcon() const { return showPassword_ ? QStringLiteral("eye.slash") : QStringLiteral("eye"); }
  QString eyeLabel() const { return showPassword_ ? QStringLiteral("Hide password") : QStringLiteral("Show password"); }

  // The sheet came on screen: a failure text left from before goes.
  Q_INVOKABLE virtual void open();
  // The sheet went: the password is dropped and an attempt still waiting sends nothing.
  Q_INVOKABLE virtual void close();
  Q_INVOKABLE virtual void attempt() = 0;

 signals:
  void storeChanged();
  void changed();
  void succeeded();

 protected:
  // Called by an attempt once it has handed its request to the store.
  void watchForSuccess() { attempting_ = true; }
  void stopWatching() { attempting_ = false; }
  bool closed() const { return closed_; }
  // The store's signals that may change what the sheet shows.
  virtual void storeMoved();

  QPointer<Store> store_;
  QString email_;
  QString password_;

 private:
  void checkSuccess();

  bool showPassword_ = false;
  bool attempting_ = false;
  bool closed_ = false;
};

}  // namespace tessalo
