/*
 * Keeps the update facts that the menu and the About pane bind to in one process-wide object. QML
 * gets that same object through create. Each setter returns early when the value is unchanged.
 * Availability, checking and failed also emit statusLineChanged, because statusLine reads all
 * three.
 */
#include "UpdateStatus.h"

#include "kit/CppOwned.h"
#include "navigation/SettingsPane.h"
#include "UpdateController.h"

namespace tessalo {

UpdateStatus::UpdateStatus(QObject* parent) : QObject(parent) {
  for (auto changed : {&UpdateStatus::availabilityChanged, &UpdateStatus::checkingChanged, &UpdateStatus::failedChanged}) {
    connect(this, changed, this, &UpdateStatus::statusLineChanged);
  }
}

UpdateStatus& UpdateStatus::shared() {
  // Made on the first call with no parent, so it lasts until the process ends.
  static UpdateStatus* status = new UpdateStatus(nullptr);
  return *status;
}

UpdateStatus* UpdateStatus::create(QQmlEngine*, QJSEngine*) { return cppOwned(shared()); }

void UpdateStatus::setUpdaterRuns(bool value) {
  if (updaterRuns_ == value) return;
  updaterRuns_ = value;
  emit updaterRunsChanged();
}

void UpdateStatus::setAvailability(Availability availability, const QString& version) {
  // The version is kept only when an update is available. For example, setAvailability(upToDate,
  // "2.1") stores an empty version, so outside available a version change alone never notifies.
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

void UpdateStatus::setFailed(bool value) {
  if (failed_ == value) return;
  failed_ = value;
  emit failedChanged();
}

void UpdateStatus::setLastChecked(std::optional<QDateTime> value) {
  if (lastChecked_ == value) return;
  lastChecked_ = std::move(value);
  emit lastCheckedChanged();
}

void UpdateStatus::setCanUpdate(bool value) {
  if (canUpdate_ == value) return;
  canUpdate_ = value;
  emit canUpdateChanged();
}

void UpdateStatus::setReleaseNotesURL(std::optional<QUrl> value) {
  if (releaseNotesURL_ == value) return;
  releaseNotesURL_ = std::move(value);
  emit releaseNotesURLChanged();
}

QString UpdateStatus::statusLine() const {
  // Checking outranks everything else. The unreachable line needs both a failure and no known
  // result, so a failure after a known result still shows that result.
  if (checking_) return QStringLiteral("Checking…");
  if (availability_ == Availability::unknown && failed_) {
    return WebLinks::site().host() + QStringLiteral(" could not be reached.");
  }
  if (availability_ == Availability::upToDate) return UpdateController::displayVersion() + QStringLiteral(" is up to date.");
  return QStringLiteral("Running ") + UpdateController::displayVersion() + u'.';
}

}  // namespace tessalo
