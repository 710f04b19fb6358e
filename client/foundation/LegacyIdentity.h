// Settings kept under an older identity of the application are carried over once per user, at
// the very start: every key the current settings do not hold yet is copied from the older
// identity's settings ("<identifier>.conf" in the user's configuration folder). Two flags in
// the current settings make each half run only once; this platform keeps no per-application
// permission records, so the second half only sets its flag.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace tessalo {

class LegacyIdentity {
 public:
  static constexpr const char* carriedOverFlag = "carriedOverLegacyDefaults";
  static constexpr const char* clearedPermissionsFlag = "clearedLegacyPermissions";

  // The identifiers the application was once known by.
  static QStringList identifiers() { return {QStringLiteral("app.tessalo.Tessalo")}; }

  // The whole carry-over into `current`.
  static void adopt(const QStringList& legacyIdentifiers, QSettings& current);
  // Copies the keys of `legacy` that `current` lacks; keys `current` holds keep their values.
  static void carryOverDefaults(const QSettings& legacy, QSettings& current);
};

}  // namespace tessalo
