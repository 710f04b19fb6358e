// What the updater tells the menu and the About pane: whether it runs, what it found and whether
// a check is under way. Written only by the update controller. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class UpdateStatus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool updaterRuns READ updaterRuns NOTIFY updaterRunsChanged)
  Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY availabilityChanged)
  Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

 public:
  enum class Availability { unknown, upToDate, available };

  static UpdateStatus& shared();
  static UpdateStatus* create(QQmlEngine*, QJSEngine*);

  bool updaterRuns() const { return updaterRuns_; }
  void setUpdaterRuns(bool value);
  Availability availability() const { return availability_; }
  // The offered version; empty unless an update is available.
  QString availableVersion() const { return availableVersion_; }
  void setAvailability(Availability availability, const QString& version = {});
  bool checking() const { return checking_; }
  void setChecking(bool value);

 signals:
  void updaterRunsChanged();
  void availabilityChanged();
  void checkingChanged();

 private:
  using QObject::QObject;

  bool updaterRuns_ = false;
  Availability availability_ = Availability::unknown;
  QString availableVersion_;
  bool checking_ = false;
};

}  // namespace tessalo
