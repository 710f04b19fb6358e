// The return to Settings after an update relaunch. Until the updater lands it keeps the pane word
// and the hooks the shell sets, and finds no receipt. Main thread only.
#pragma once

#include <QString>

#include <functional>

namespace tessalo {

class SettingsUpdateResume {
 public:
  // The folder of the receipt file; the application points it at its data folder.
  static QString folder;
  // Whether the settings page shows at the moment of a relaunch; the application sets it.
  static std::function<bool()> settingsVisible;
  // The raw word of the pane the settings page last showed.
  static QString pane;

  // Reads and removes a receipt; when one is found, `open` gets its pane word a second later.
  static bool restore(const std::function<void(const QString&)>& open);
};

}  // namespace tessalo
