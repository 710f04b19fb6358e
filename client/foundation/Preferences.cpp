/*
 * Reads and writes the shell's keys in one QSettings, each reader passing the raw value through
 * boolFrom or appearanceFrom so a malformed entry yields the default. Every write goes through
 * store, which syncs to disk, decides whether the write reached the file and emits the property's
 * change signal when the value read before differs from the new one.
 */
#include "Preferences.h"

#include "Appearance.h"

namespace tessalo {

// The scheme is fixed at build time by TESSALO_URL_SCHEME.
QString Preferences::urlScheme() { return QStringLiteral(TESSALO_URL_SCHEME); }

Preferences::Preferences(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

Preferences& Preferences::shared() {
  // Made on the first call and never deleted, so it stays usable for the rest of the process.
  static Preferences* preferences = new Preferences(
      std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, applicationID()));
  return *preferences;
}

bool Preferences::store(const char* key, const QVariant& current, const QVariant& value,
                        void (Preferences::*changed)()) {
  settings_->setValue(QLatin1String(key), value);
  settings_->sync();
  // The status keeps the first error it met, an earlier unreadable file included: a fresh handle
  // on the same file tells whether this write reached it.
  bool stored = settings_->status() == QSettings::NoError;
  if (!stored) {
    // A fresh QSettings on the same file and format rereads it; the write counts only when the key
    // reads back equal.
    QSettings check(settings_->fileName(), settings_->format());
    stored = check.status() == QSettings::NoError && check.value(QLatin1String(key)) == value;
  }
  // Emitted whether or not the file took the write, since the value still holds for this run.
  if (current != value) emit(this->*changed)();
  return stored;
}

bool Preferences::boolFrom(const QVariant& stored, bool fallback) {
  // INI-format settings hand booleans back as text, so "true" and "false" are accepted as well.
  if (stored.typeId() == QMetaType::Bool) return stored.toBool();
  if (stored.typeId() == QMetaType::QString) {
    const QString text = stored.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
  }
  return fallback;
}

QString Preferences::appearanceFrom(const QVariant& stored) {
  if (stored.typeId() == QMetaType::QString) {
    // Returns the canonical word from Appearance rather than the stored text.
    if (const auto appearance = appearanceFromRaw(stored.toString())) return rawValue(*appearance);
  }
  return rawValue(Appearance::System);
}

QString Preferences::appearance() const { return appearanceFrom(settings_->value(QLatin1String(appearanceKey))); }

void Preferences::setAppearance(const QString& value) { storeAppearance(value); }

bool Preferences::storeAppearance(const QString& word) {
  return store(appearanceKey, appearance(), word, &Preferences::appearanceChanged);
}

bool Preferences::localChosen() const { return boolFrom(settings_->value(QLatin1String(localChosenKey)), false); }

void Preferences::setLocalChosen(bool value) {
  // Unlike the other setters, an unchanged value skips the write and the sync entirely.
  if (value != localChosen()) store(localChosenKey, localChosen(), value, &Preferences::localChosenChanged);
}

bool Preferences::rememberMainWindowPlace() const {
  return boolFrom(settings_->value(QLatin1String(rememberMainKey)), true);
}

void Preferences::setRememberMainWindowPlace(bool value) { storeRememberMainWindowPlace(value); }

bool Preferences::storeRememberMainWindowPlace(bool on) {
  return store(rememberMainKey, rememberMainWindowPlace(), on, &Preferences::rememberMainWindowPlaceChanged);
}

bool Preferences::rememberOtherWindowPlaces() const {
  return boolFrom(settings_->value(QLatin1String(rememberOthersKey)), true);
}

void Preferences::setRememberOtherWindowPlaces(bool value) { storeRememberOtherWindowPlaces(value); }

bool Preferences::storeRememberOtherWindowPlaces(bool on) {
  return store(rememberOthersKey, rememberOtherWindowPlaces(), on, &Preferences::rememberOtherWindowPlacesChanged);
}

}  // namespace tessalo
