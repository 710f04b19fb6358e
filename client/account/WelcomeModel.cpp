/*
 * Forwards the welcome screen's buttons to the shared pairing request, and writes the choice to
 * stay local into the preferences.
 */
#include "WelcomeModel.h"

#include "navigation/PairingRequest.h"

namespace tessalo {

WelcomeModel::WelcomeModel(QObject* parent) : QObject(parent), preferences_(&Preferences::shared()) {}

void WelcomeModel::setPreferences(QObject* object) {
  auto* preferences = qobject_cast<Preferences*>(object);
  // A non-Preferences object or the current one is ignored, so no change is signalled.
  if (!preferences || preferences_ == preferences) return;
  preferences_ = preferences;
  emit preferencesChanged();
}

void WelcomeModel::createAccount() { PairingRequest::shared().openCreation(); }

void WelcomeModel::signIn() { PairingRequest::shared().open(); }

void WelcomeModel::useWithoutAccount() {
  if (preferences_) preferences_->setLocalChosen(true);
}

}  // namespace tessalo
