// The Scheduling pane: on this computer the target retention, the new cards a day and the state of
// the fit, with the button that fits now; signed in, the server's values and the link to its
// scheduling settings. A change shows "Saved" only while the store reports no failed save.
// Main thread only.
#pragma once

#include "settingskit/SettingsActions.h"
#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class SchedulingPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(tessalo::SettingsActions* actions READ actions WRITE setActions NOTIFY actionsChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(int retention READ retention NOTIFY changed)
  Q_PROPERTY(int newPerDay READ newPerDay NOTIFY changed)
  Q_PROPERTY(bool fitting READ fitting NOTIFY changed)
  Q_PROPERTY(QString fitTitle READ fitTitle NOTIFY changed)
  Q_PROPERTY(QString fitDetail READ fitDetail NOTIFY changed)
  // "Fit Now", "Fit Again", or empty for no button.
  Q_PROPERTY(QString fitButton READ fitButton NOTIFY changed)
  Q_PROPERTY(QString serverDetail READ serverDetail NOTIFY changed)
  Q_PROPERTY(QString newCardsDetail READ newCardsDetail NOTIFY changed)
  Q_PROPERTY(QUrl webSchedulingURL READ webSchedulingURL NOTIFY changed)

 public:
  static constexpr int retentionLow = 70;
  static constexpr int retentionHigh = 98;
  static constexpr int newPerDayHigh = 9999;
  static constexpr qint64 newPerDayDefault = 30;

  using QObject::QObject;

  Store* store() const { return store_; }
  void setStore(Store* store);
  SettingsActions* actions() const { return actions_; }
  void setActions(SettingsActions* actions);

  bool signedIn() const;
  int retention() const;
  int newPerDay() const;
  bool fitting() const { return store_ && store_->fitting(); }
  QString fitTitle() const;
  QString fitDetail() const;
  QString fitButton() const;
  QString serverDetail() const;
  QString newCardsDetail() const;
  QUrl webSchedulingURL() const;

  // A fraction as the whole percentage the field shows, rounded half away from zero; any float,
  // however far out of range, gives an int.
  static int percent(float fraction);

  Q_INVOKABLE void commitRetention(int percent);
  Q_INVOKABLE void commitNewPerDay(int limit);
  Q_INVOKABLE void fitNow();

 signals:
  void storeChanged();
  void actionsChanged();
  void changed();

 private:
  void saved();

  QPointer<Store> store_;
  QPointer<SettingsActions> actions_;
};

}  // namespace tessalo
