// The masthead's texts: the Sync button while signed in, and the account button's initial and
// labels from the credentials in the keychain. The keychain may take long to answer, so the
// credentials are read when the store is set and when its mode changes, never per redraw.
#pragma once

#include "StoreWatch.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class MastheadModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool syncShown READ syncShown NOTIFY changed)
  Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
  Q_PROPERTY(QString accountInitial READ accountInitial NOTIFY changed)
  Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
  Q_PROPERTY(QString accountTip READ accountTip NOTIFY changed)

 public:
  explicit MastheadModel(QObject* parent = nullptr);

  Store* store() const { return watch_.store(); }
  void setStore(Store* store);
  bool syncShown() const { return syncShown_; }
  bool syncing() const { return syncing_; }
  // Empty: the person symbol stands in.
  QString accountInitial() const { return initial_; }
  QString accountName() const { return name_; }
  QString accountTip() const { return tip_; }

  Q_INVOKABLE void sync();

 signals:
  void storeChanged();
  void changed();

 private:
  void readAccount();
  void readAccountOn(Store* store);
  void refresh();

  StoreWatch watch_;
  bool syncShown_ = false;
  bool syncing_ = false;
  QString initial_;
  QString name_;
  QString tip_;
};

}  // namespace tessalo
