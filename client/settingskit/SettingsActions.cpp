/*
 * Forwards each action to the target state: signIn and signOut raise their flags and saved stamps
 * now(). With no target, or one already destroyed, nothing happens.
 */
#include "SettingsActions.h"

namespace tessalo {

void SettingsActions::setTarget(SettingsWindowState* target) {
  if (target_ == target) return;
  target_ = target;
  emit targetChanged();
}

void SettingsActions::signIn() {
  if (target_) target_->setSigningIn(true);
}

void SettingsActions::signOut() {
  if (target_) target_->setSigningOut(true);
}

void SettingsActions::saved() {
  if (target_) target_->setSavedAt(now());
}

}  // namespace tessalo
