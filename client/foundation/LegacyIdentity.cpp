#include "LegacyIdentity.h"

namespace tessalo {

void LegacyIdentity::adopt(const QStringList& legacyIdentifiers, QSettings& current) {
  if (!current.value(QLatin1String(carriedOverFlag)).toBool()) {
    for (const QString& identifier : legacyIdentifiers) {
      QSettings legacy(QSettings::NativeFormat, QSettings::UserScope, identifier);
      // Only what the older identity itself stored: not the system-wide defaults behind it.
      legacy.setFallbacksEnabled(false);
      // The same file as the current settings (running under the older identity) has nothing to give.
      if (legacy.fileName() == current.fileName()) continue;
      carryOverDefaults(legacy, current);
    }
    current.setValue(QLatin1String(carriedOverFlag), true);
  }
  if (!current.value(QLatin1String(clearedPermissionsFlag)).toBool()) {
    current.setValue(QLatin1String(clearedPermissionsFlag), true);
  }
  current.sync();
}

void LegacyIdentity::carryOverDefaults(const QSettings& legacy, QSettings& current) {
  for (const QString& key : legacy.allKeys()) {
    if (current.contains(key)) continue;
    current.setValue(key, legacy.value(key));
  }
}

}  // namespace tessalo
