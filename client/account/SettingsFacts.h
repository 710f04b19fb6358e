// A snapshot of what the settings page says about the account and syncing, built from the store
// and the stored credentials. Building reads the keyring, synchronously: build once per change of
// the store, not on every read. Main thread only.
#pragma once

#include "store/Store.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessalo {

struct SettingsFacts {
  bool signedIn = false;                  // the store is paired
  std::optional<QString> email;           // of the stored credentials
  std::optional<QString> serverHost;      // percent-encoded, without the port
  std::optional<QUrl> serverURL;          // the credentials' server address
  std::optional<QDateTime> lastSyncedAt;  // absent before the first sync
  int pendingUploads = 0;
  bool syncing = false;
  bool sessionExpired = false;
  std::optional<QString> offline;  // the notice while the server cannot be reached

  static SettingsFacts of(const Store& store);
};

// The facts for QML, rebuilt whenever one of the store's values they copy changes.
class SettingsFactsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString email READ email NOTIFY changed)
  Q_PROPERTY(QString serverHost READ serverHost NOTIFY changed)
  Q_PROPERTY(QUrl serverURL READ serverURL NOTIFY changed)
  Q_PROPERTY(QVariant lastSyncedAt READ lastSyncedAt NOTIFY changed)
  Q_PROPERTY(int pendingUploads READ pendingUploads NOTIFY changed)
  Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
  Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY changed)
  Q_PROPERTY(QString offline READ offline NOTIFY changed)

 public:
  using QObject::QObject;

  Store* store() const { return store_; }
  void setStore(Store* store);
  const SettingsFacts& facts() const { return facts_; }

  bool signedIn() const { return facts_.signedIn; }
  QString email() const { return facts_.email.value_or(QString()); }
  QString serverHost() const { return facts_.serverHost.value_or(QString()); }
  QUrl serverURL() const { return facts_.serverURL.value_or(QUrl()); }
  QVariant lastSyncedAt() const { return facts_.lastSyncedAt ? QVariant(*facts_.lastSyncedAt) : QVariant(); }
  int pendingUploads() const { return facts_.pendingUploads; }
  bool syncing() const { return facts_.syncing; }
  bool sessionExpired() const { return facts_.sessionExpired; }
  QString offline() const { return facts_.offline.value_or(QString()); }

 signals:
  void storeChanged();
  void changed();

 private:
  void rebuild();

  QPointer<Store> store_;
  SettingsFacts facts_;
};

}  // namespace tessalo
