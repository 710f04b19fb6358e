/*
 * A shared updater controller whose quiet check marks a check under way only when UpdateStatus
 * says the updater runs.
 */
#include "UpdateController.h"

#include "UpdateStatus.h"

namespace tessalo {

UpdateController& UpdateController::shared() {
  static UpdateController controller;
  return controller;
}

void UpdateController::start() {}

void UpdateController::checkQuietly() {
  if (UpdateStatus::shared().updaterRuns()) UpdateStatus::shared().setChecking(true);
}

}  // namespace tessalo
