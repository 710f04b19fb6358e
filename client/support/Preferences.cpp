/*
 * Wraps a QSettings store in the user scope: each getter reads its key with a default for when it
 * is unset, and each setter goes through store, which skips unchanged values, writes, syncs and
 * then emits the matching change signal. The shared instance is built on first use and this code
 * never deletes it.
 */
#include "Preferences.h"

namespace tessalo {

QString Preferences::applicationID() { return QStringLiteral(TESSALO_APP_ID); }

QString Preferences::urlScheme() { return QStringLiteral(TESSALO_URL_SCHEME); }

Preferences::Preferences(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

Preferences& Preferences::shared() {
  // Built on the first call, in native format and user scope under the application ID; later calls
  // return the same object.
  static Preferences* preferences = new Preferences(
      std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, applicationID()));
  return *preferences;
}

void Preferences::store(const char* key, const QVariant& current, const QVariant& value,
                        void (Preferences::*changed)()) {
  // Compares with what the getter reads, defaults included, so setting appearance to "system"
  // while the key is unset writes nothing and emits no signal.
  if (current == value) return;
  settings_->setValue(QLatin1String(key), value);
  // Flushes to permanent storage before listeners hear of the change.
  settings_->sync();
  // changed is a pointer to one of the change signals, emitted on this object.
  emit(this->*changed)();
}

QString Preferences::appearance() const {
  return settings_->value(QLatin1String(appearanceKey), QStringLiteral("system")).toString();
}

void Preferences::setAppearance(const QString& value) { store(appearanceKey, appearance(), value, &Preferences::appearanceChanged); }

bool Preferences::localChosen() const { return settings_->value(QLatin1String(localChosenKey), false).toBool(); }

void Preferences::setLocalChosen(bool value) { store(localChosenKey, localChosen(), value, &Preferences::localChosenChanged); }

bool Preferences::rememberMainWindowPlace() const {
  return settings_->value(QLatin1String(rememberMainKey), true).toBool();
}

void Preferences::setRememberMainWindowPlace(bool value) {
  store(rememberMainKey, rememberMainWindowPlace(), value, &Preferences::rememberMainWindowPlaceChanged);
}

bool Preferences::rememberOtherWindowPlaces() const {
  return settings_->value(QLatin1String(rememberOthersKey), true).toBool();
}

void Preferences::setRememberOtherWindowPlaces(bool value) {
  store(rememberOthersKey, rememberOtherWindowPlaces(), value, &Preferences::rememberOtherWindowPlacesChanged);
}

}  // namespace tessalo
