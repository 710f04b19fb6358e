// The rail's rows and its foot: the panes with their symbols, the version, and the account line
// that leads to the account pane. Main thread only.
#pragma once

#include "navigation/SettingsWindow.h"
#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class SettingsRailModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(tessalo::SettingsWindowState* state READ state WRITE setState NOTIFY stateChanged)
  // [{word, title, symbol}] in the order of the panes.
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(QString selected READ selected NOTIFY selectedChanged)
  Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
  Q_PROPERTY(QString accountLine READ accountLine NOTIFY accountLineChanged)

 public:
  using QObject::QObject;

  Store* store() const { return store_; }
  void setStore(Store* store);
  SettingsWindowState* state() const { return state_; }
  void setState(SettingsWindowState* state);

  static QVariantList rows();
  static QString symbol(SettingsPane pane);
  QString selected() const { return state_ ? state_->paneWord() : QString(); }
  static QString versionLine();
  QString accountLine() const;

  Q_INVOKABLE void choose(const QString& word);
  Q_INVOKABLE void openAccount();

 signals:
  void storeChanged();
  void stateChanged();
  void selectedChanged();
  void accountLineChanged();

 private:
  QPointer<Store> store_;
  QPointer<SettingsWindowState> state_;
};

}  // namespace tessalo
