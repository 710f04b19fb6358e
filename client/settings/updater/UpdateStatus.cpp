/*
 * A single shared status object, created on first use, never deleted, and handed to QML as
 * C++-owned. Each setter emits its signal only when the stored value changes.
 */
#include "UpdateStatus.h"

#include <QJSEngine>

namespace tessalo {

UpdateStatus& UpdateStatus::shared() {
  static UpdateStatus* status = new UpdateStatus();
  return *status;
}

UpdateStatus* UpdateStatus::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
  return &shared();
}

void UpdateStatus::setUpdaterRuns(bool value) {
  if (updaterRuns_ == value) return;
  updaterRuns_ = value;
  emit updaterRunsChanged();
}

void UpdateStatus::setAvailability(Availability availability, const QString& version) {
  // The version is kept only for available: setAvailability(upToDate, "2.0") stores an empty
  // version.
  const QString offered = availability == Availability::available ? version : QString();
  if (availability_ == availability && availableVersion_ == offered) return;
  availability_ = availability;
  availableVersion_ = offered;
  emit availabilityChanged();
}

void UpdateStatus::setChecking(bool value) {
  if (checking_ == value) return;
  checking_ = value;
  emit checkingChanged();
}

}  // namespace tessalo
