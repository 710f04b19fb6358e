// The menu bar's commands: what each does and when it is enabled, and the updater's item. Main
// thread only.
#pragma once

#include "store/Store.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class MenuModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY syncEnabledChanged)
  Q_PROPERTY(bool updateItemShown READ updateItemShown NOTIFY updateItemChanged)
  Q_PROPERTY(QString updateItemTitle READ updateItemTitle NOTIFY updateItemChanged)
  Q_PROPERTY(bool updateItemEnabled READ updateItemEnabled NOTIFY updateItemChanged)

 public:
  explicit MenuModel(QObject* parent = nullptr);
  explicit MenuModel(Store& store, QObject* parent = nullptr);

  // "Sync Now" only signed in.
  bool syncEnabled() const { return store_.mode() == Store::Mode::paired; }
  // The updater's item: none while the updater does not run; the offered version; else a check.
  bool updateItemShown() const;
  QString updateItemTitle() const;
  bool updateItemEnabled() const;

  Q_INVOKABLE void about();
  Q_INVOKABLE void settings();
  Q_INVOKABLE void exportEverything();
  Q_INVOKABLE void reviewLog();
  Q_INVOKABLE void syncNow();
  Q_INVOKABLE void showMain();
  Q_INVOKABLE void openWebsite();
  Q_INVOKABLE void openSupport();
  Q_INVOKABLE void update();

 signals:
  void syncEnabledChanged();
  void updateItemChanged();

 private:
  QCoro::Task<void> sync();

  Store& store_;
};

}  // namespace tessalo
