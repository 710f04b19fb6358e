// The one owner of the updater: decides whether one runs (never for a ".dev" identity), starts
// it at launch, runs quiet checks, starts the check that opens the update window, keeps the two
// automatic settings in step, and turns the updater's reports into `UpdateStatus` and the
// diagnostic record. Main thread only.
#pragma once

#include "UpdateControls.h"
#include "UpdateDriver.h"
#include "updater/Updater.h"
#include "UpdateStatus.h"

#include <QObject>
#include <QSettings>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class UpdateController : public UpdateControls, public UpdaterDelegate {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE setAutomaticallyChecksForUpdates
                 NOTIFY automaticSettingsChanged)
  Q_PROPERTY(bool downloadsAutomatically READ downloadsAutomatically WRITE setDownloadsAutomatically
                 NOTIFY automaticSettingsChanged)

 public:
  // What the controller reaches beyond itself; tests replace it.
  struct Environment {
    QString identifier;  // the desktop file name: ".dev" runs no updater
    QSettings* settings = nullptr;
    std::optional<QVariantMap> information;  // the build's: the automatic-update default
    UpdateStatus* status = nullptr;
    std::function<std::unique_ptr<Updater>(UpdateUserDriver&, UpdaterDelegate&)> makeUpdater;
    std::optional<UpdateDriver::Services> driverServices;  // absent: the real update window
    std::function<void()> activate;
    std::function<void(const QString& detail, bool error)> record;  // kind "updates"
    std::function<void(const QString& value)> snapshot;             // entry "updates"
    std::function<void()> rememberSettings;                         // the receipt for the relaunch
    std::function<bool()> settingsOpen;
    std::chrono::milliseconds quietCheckDelay{3000};

    static Environment standard();
  };

  static constexpr const char* downloadsKey = "updatesDownloadAndInstallAutomatically";

  explicit UpdateController(Environment environment, QObject* parent = nullptr);
  ~UpdateController() override;
  static UpdateController& shared();
  static UpdateController* create(QQmlEngine*, QJSEngine*);

  Q_INVOKABLE void start();
  Q_INVOKABLE void checkQuietly() override;
  Q_INVOKABLE void install() override;
  bool automaticallyChecksForUpdates() const override;
  void setAutomaticallyChecksForUpdates(bool value) override;
  bool downloadsAutomatically() const override;
  void setDownloadsAutomatically(bool value) override;
  bool hasUpdater() const { return updater_ != nullptr; }
  UpdateDriver& driver() { return driver_; }

  // "1.4 (57)"; without a build number the version repeats: "1.4 (1.4)".
  static QString runningVersion(const QString& version, const QString& build);
  static QString runningVersion();
  // "v" and the running version.
  static QString displayVersion();

  QString statusLine() const override { return status_.statusLine(); }
  bool updaterRuns() const override { return status_.updaterRuns(); }
  std::optional<QDateTime> lastChecked() const override { return status_.lastChecked(); }
  bool checking() const override { return status_.checking(); }
  std::optional<QString> offeredVersion() const override;
  bool canUpdate() const override { return status_.canUpdate(); }
  std::optional<QUrl> notesURL() const override { return status_.releaseNotesURL(); }
  QString runningDisplayVersion() const override { return displayVersion(); }

  void foundValidUpdate(const UpdateItem& item) override;
  void didNotFindUpdate() override;
  void didFinishUpdateCycle(const std::optional<UpdateError>& error) override;
  void willRelaunchApplication() override;

 signals:
  void automaticSettingsChanged();

 private:
  void applyDownloads();
  void startInteractiveCheck();
  static QString now();

  Environment environment_;
  UpdateStatus& status_;
  UpdateDriver driver_;
  std::unique_ptr<Updater> updater_;
};

}  // namespace tessalo
