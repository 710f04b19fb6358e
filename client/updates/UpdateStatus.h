// What is known about updates, for the menu's update item and the About pane's Updates card:
// whether the updater runs, what the last check found, whether a check is under way. Written
// only by the update controller; every setter is silent when the value does not change. Main
// thread only.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class UpdateStatus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool updaterRuns READ updaterRuns NOTIFY updaterRunsChanged)
  Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY availabilityChanged)
  Q_PROPERTY(bool upToDate READ upToDate NOTIFY availabilityChanged)
  Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
  Q_PROPERTY(QDateTime lastChecked READ lastCheckedValue NOTIFY lastCheckedChanged)
  Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY canUpdateChanged)
  Q_PROPERTY(QUrl releaseNotesURL READ releaseNotesURLValue NOTIFY releaseNotesURLChanged)
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)

 public:
  enum class Availability { unknown, upToDate, available };

  static UpdateStatus& shared();
  static UpdateStatus* create(QQmlEngine*, QJSEngine*);
  // Tests make their own. No default argument: a default-constructible singleton is made by Qt 6.4
  // itself, a second object, instead of through `create`.
  explicit UpdateStatus(QObject* parent);

  bool updaterRuns() const { return updaterRuns_; }
  void setUpdaterRuns(bool value);
  Availability availability() const { return availability_; }
  // The offered version's display text, without a leading "v"; empty unless one is available.
  QString availableVersion() const { return availableVersion_; }
  bool upToDate() const { return availability_ == Availability::upToDate; }
  void setAvailability(Availability availability, const QString& version = {});
  bool checking() const { return checking_; }
  void setChecking(bool value);
  bool failed() const { return failed_; }
  void setFailed(bool value);
  std::optional<QDateTime> lastChecked() const { return lastChecked_; }
  QDateTime lastCheckedValue() const { return lastChecked_.value_or(QDateTime()); }
  void setLastChecked(std::optional<QDateTime> value);
  bool canUpdate() const { return canUpdate_; }
  void setCanUpdate(bool value);
  std::optional<QUrl> releaseNotesURL() const { return releaseNotesURL_; }
  QUrl releaseNotesURLValue() const { return releaseNotesURL_.value_or(QUrl()); }
  void setReleaseNotesURL(std::optional<QUrl> value);

  // One line for the Updates card: checking, unreachable, up to date, or the running version.
  QString statusLine() const;

 signals:
  void updaterRunsChanged();
  void availabilityChanged();
  void checkingChanged();
  void failedChanged();
  void lastCheckedChanged();
  void canUpdateChanged();
  void releaseNotesURLChanged();
  void statusLineChanged();

 private:
  bool updaterRuns_ = false;
  Availability availability_ = Availability::unknown;
  QString availableVersion_;
  bool checking_ = false;
  bool failed_ = false;
  std::optional<QDateTime> lastChecked_;
  bool canUpdate_ = false;
  std::optional<QUrl> releaseNotesURL_;
};

}  // namespace tessalo
