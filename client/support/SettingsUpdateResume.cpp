/*
 * Defines the static hooks with their defaults: an empty folder, a visibility check that answers
 * false until the application replaces it, and the "general" pane.
 */
#include "SettingsUpdateResume.h"

namespace tessalo {

QString SettingsUpdateResume::folder;
std::function<bool()> SettingsUpdateResume::settingsVisible = [] { return false; };
QString SettingsUpdateResume::pane = QStringLiteral("general");

bool SettingsUpdateResume::restore(const std::function<void(const QString&)>&) { return false; }

}  // namespace tessalo
