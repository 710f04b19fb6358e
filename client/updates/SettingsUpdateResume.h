// The return to Settings after an update relaunch: just before the updater quits to start the
// new version, the pane on show is written to "settings-update-resume.json" in `folder`; the new
// version reads and deletes the receipt at launch and, when it is fresh (under ten minutes old,
// not from the future), opens Settings at that pane a second later. Main thread only.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tessalo {

class SettingsUpdateResume {
 public:
  struct Receipt {
    QString pane;
    double writtenAt = 0;  // seconds since 2001-01-01T00:00:00Z
    bool operator==(const Receipt&) const = default;
  };

  static constexpr const char* fileName = "settings-update-resume.json";
  static constexpr qint64 sizeLimit = 4095;
  static constexpr double freshSeconds = 600;
  static constexpr int openDelayMs = 1000;

  // The folder of the receipt file; the application points it at its data folder.
  static QString folder;
  // Whether the settings page shows at the moment of a relaunch; the application sets it.
  static std::function<bool()> settingsVisible;
  // The raw word of the pane the settings page last showed.
  static QString pane;

  // At a relaunch: writes the receipt when Settings shows, else removes any old one.
  static void remember();
  // Reads and deletes the receipt at `path`; gives it only when it is sound and fresh at `now`.
  static std::optional<Receipt> consume(const QString& path, const QDateTime& now);
  // Consumes the receipt in `folder`; when there is one, `open` gets its pane word a second later.
  static bool restore(const std::function<void(const QString&)>& open);

  static double referenceSeconds(const QDateTime& moment);
};

}  // namespace tessalo
