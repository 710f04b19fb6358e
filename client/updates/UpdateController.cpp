/*
 * Builds, starts and drives the single updater and mirrors its reports into `UpdateStatus`.
 * `Environment::standard` wires the real updater, preferences, status and diagnostic recorder, and
 * tests can pass their own. `start` must run before checks do anything; quiet checks and the
 * interactive install check go to the updater, whose delegate callbacks clear `checking` and
 * record the outcome. The download setting is always re-derived through `applyDownloads` after
 * either automatic setting changes or the updater starts.
 */
#include "UpdateController.h"

#include "foundation/Build.h"
#include "foundation/FlightRecorder.h"
#include "foundation/Preferences.h"
#include "kit/CppOwned.h"
#include "navigation/SettingsPane.h"
#include "navigation/SettingsWindow.h"
#include "updater/FeedUpdater.h"
#include "updates/SettingsUpdateResume.h"
#include "updates/UpdateDefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

namespace tessalo {
namespace {

// The kind under which every record and snapshot of this controller is filed.
const QString updatesKind = QStringLiteral("updates");

// The feed and its key are settings of the build; only the test identity takes them from the
// environment, so a shipped build cannot be pointed at another feed.
FeedUpdater::Config buildConfig(const QString& identifier) {
  QString feed = QStringLiteral(TESSALO_UPDATE_FEED_URL);
  QString key = QStringLiteral(TESSALO_UPDATE_PUBLIC_KEY);
  if (identifier.endsWith(QStringLiteral(".updatetest"))) {
    feed = qEnvironmentVariable("TESSALO_UPDATE_FEED_URL");
    key = qEnvironmentVariable("TESSALO_UPDATE_PUBLIC_KEY");
  }
  FeedUpdater::Config config;
  // Strict parsing turns a malformed feed string into an invalid URL instead of a guessed one.
  config.feed = QUrl(feed, QUrl::StrictMode);
  config.publicKey = QByteArray::fromBase64(key.toLatin1());
  config.runningVersion = Build::version();
  config.executable = QCoreApplication::applicationFilePath();
  config.architecture = QSysInfo::buildCpuArchitecture();
  // exit, not quit: quit asks every window to close, and the update window refuses while it
  // installs, which would cancel the relaunch.
  config.quit = [] { QCoreApplication::exit(0); };
  return config;
}

}  // namespace

UpdateController::Environment UpdateController::Environment::standard() {
  Environment environment;
  environment.identifier = Preferences::applicationID();
  environment.settings = &Preferences::shared().settings();
  // The shipped automatic-update default comes from the build flag, read by
  // `UpdateDefaults::shipped`.
  environment.information = QVariantMap{{QLatin1String(UpdateDefaults::automaticKey), bool(TESSALO_UPDATE_AUTOMATIC)}};
  environment.status = &UpdateStatus::shared();
  environment.makeUpdater = [identifier = environment.identifier](UpdateUserDriver& driver, UpdaterDelegate& delegate) {
    return std::unique_ptr<Updater>(
        new FeedUpdater(buildConfig(identifier), Preferences::shared().settings(), driver, delegate));
  };
  environment.activate = [] {
    if (QWindow* window = SettingsWindowController::shared().mainWindow()) window->requestActivate();
  };
  environment.record = [](const QString& detail, bool error) {
    FlightRecorder::shared().record(updatesKind, detail, error ? FlightRecorder::Level::error : FlightRecorder::Level::info);
  };
  environment.snapshot = [](const QString& value) { FlightRecorder::shared().snapshot({{updatesKind, value}}); };
  environment.rememberSettings = [] { SettingsUpdateResume::remember(); };
  environment.settingsOpen = [] { return SettingsUpdateResume::settingsVisible(); };
  return environment;
}

// `environment_` is declared before `status_` and `driver_`, so both are initialized from the
// moved environment; `environment.status` must not be null. The driver gets the running version
// without its leading "v".
UpdateController::UpdateController(Environment environment, QObject* parent)
    : UpdateControls(parent),
      environment_(std::move(environment)),
      status_(*environment_.status),
      driver_(displayVersion().mid(1), environment_.driverServices) {
  // Every status change is forwarded as the single `changed` signal the card listens to.
  for (auto signal : {&UpdateStatus::updaterRunsChanged, &UpdateStatus::availabilityChanged,
                      &UpdateStatus::checkingChanged, &UpdateStatus::failedChanged, &UpdateStatus::lastCheckedChanged,
                      &UpdateStatus::canUpdateChanged, &UpdateStatus::releaseNotesURLChanged}) {
    connect(&status_, signal, this, &UpdateControls::changed);
  }
  connect(this, &UpdateController::automaticSettingsChanged, this, &UpdateControls::changed);
}

UpdateController::~UpdateController() = default;

UpdateController& UpdateController::shared() {
  // Created on first use and never deleted, so it stays alive until the process ends.
  static UpdateController* controller = new UpdateController(Environment::standard());
  return *controller;
}

// QML receives the same shared instance the C++ side uses.
UpdateController* UpdateController::create(QQmlEngine*, QJSEngine*) { return cppOwned(shared()); }

QString UpdateController::runningVersion(const QString& version, const QString& build) {
  const QString shortVersion = version.isEmpty() ? QStringLiteral("0") : version;
  // Example: an empty version and empty build give "0 (0)".
  return shortVersion + QStringLiteral(" (") + (build.isEmpty() ? shortVersion : build) + u')';
}

QString UpdateController::runningVersion() { return runningVersion(Build::version(), Build::givenNumber()); }

QString UpdateController::displayVersion() { return u'v' + Build::version(); }

std::optional<QString> UpdateController::offeredVersion() const {
  // Only an available update has a version to offer; unknown and up to date give none.
  if (status_.availability() != UpdateStatus::Availability::available) return std::nullopt;
  return status_.availableVersion();
}

QString UpdateController::now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

void UpdateController::start() {
  // Once an updater exists further calls do nothing; a failed start clears `updater_`, so a later
  // call may try again.
  if (updater_) return;
  // A ".dev" identity returns before any updater is made, so `hasUpdater` stays false and every
  // check stays a no-op.
  if (environment_.identifier.endsWith(QStringLiteral(".dev"))) return;
  updater_ = environment_.makeUpdater(driver_, *this);
  QPointer<UpdateController> self(this);
  // The QPointer makes a retry after the controller is gone do nothing, and the second test
  // ignores a retry after the updater was dropped.
  driver_.retry = [self] {
    if (self && self->updater_) self->startInteractiveCheck();
  };
  // Applied before `start`, so the updater begins with the combined download setting.
  applyDownloads();
  // On failure the status is left untouched, so `updaterRuns` remains false.
  if (const auto failure = updater_->start()) {
    updater_.reset();
    environment_.record(QStringLiteral("updater failed to start: ") + failure->description, true);
    return;
  }
  status_.setUpdaterRuns(true);
  status_.setCanUpdate(updater_->canReplaceItself());
  status_.setLastChecked(updater_->lastUpdateCheckDate());
  if (updater_->automaticallyChecksForUpdates()) {
    // The first quiet check waits `quietCheckDelay` (3000 ms by default); the timer is owned by
    // this controller and `self` is checked again when it fires.
    QTimer::singleShot(environment_.quietCheckDelay, this, [self] {
      if (self) self->checkQuietly();
    });
  }
}

void UpdateController::checkQuietly() {
  if (!updater_) return;
  // Set here and cleared by whichever delegate callback ends the check.
  status_.setChecking(true);
  environment_.record(QStringLiteral("update check started, running ") + runningVersion(), false);
  updater_->checkForUpdateInformation();
}

void UpdateController::install() {
  if (updater_) startInteractiveCheck();
}

void UpdateController::startInteractiveCheck() {
  // Requires a non-null `updater_`; both callers check it. In the standard environment `activate`
  // raises the Settings main window first.
  if (environment_.activate) environment_.activate();
  environment_.record(QStringLiteral("install started, running ") + runningVersion(), false);
  updater_->checkForUpdates();
}

bool UpdateController::automaticallyChecksForUpdates() const {
  if (updater_) return updater_->automaticallyChecksForUpdates();
  const QVariant stored = environment_.settings->value(QLatin1String(FeedUpdater::automaticChecksKey));
  // Before the updater runs, the stored value answers, and a missing value means checks are on.
  return stored.isValid() ? stored.toBool() : true;
}

void UpdateController::setAutomaticallyChecksForUpdates(bool value) {
  // Only a real change reaches the updater and emits the signal; without an updater nothing is
  // stored here.
  if (updater_ && updater_->automaticallyChecksForUpdates() != value) {
    updater_->setAutomaticallyChecksForUpdates(value);
    emit automaticSettingsChanged();
  }
  applyDownloads();
}

bool UpdateController::downloadsAutomatically() const {
  return UpdateDefaults::downloadsAutomatically(environment_.settings->value(QLatin1String(downloadsKey)),
                                               UpdateDefaults::shipped(environment_.information));
}

void UpdateController::setDownloadsAutomatically(bool value) {
  // Compared before storing, so the signal fires only on a change, while the value is stored every
  // time.
  const bool changed = downloadsAutomatically() != value;
  environment_.settings->setValue(QLatin1String(downloadsKey), value);
  if (changed) emit automaticSettingsChanged();
  applyDownloads();
}

void UpdateController::applyDownloads() {
  if (!updater_) return;
  // Automatic downloads need automatic checks too: downloads on with checks off gives false.
  const bool effective = downloadsAutomatically() && updater_->automaticallyChecksForUpdates();
  if (updater_->automaticallyDownloadsUpdates() != effective) updater_->setAutomaticallyDownloadsUpdates(effective);
  environment_.record(QStringLiteral("updates download and install automatically: ") +
                          (effective ? QStringLiteral("true") : QStringLiteral("false")),
                      false);
}

void UpdateController::foundValidUpdate(const UpdateItem& item) {
  status_.setChecking(false);
  status_.setFailed(false);
  status_.setLastChecked(QDateTime::currentDateTimeUtc());
  status_.setAvailability(UpdateStatus::Availability::available, item.displayVersion);
  // The short notes address wins, then the full one, then the release page built for that version.
  QUrl notes = !item.releaseNotesURL.isEmpty() ? item.releaseNotesURL : item.fullReleaseNotesURL;
  if (notes.isEmpty()) notes = WebLinks::release(item.displayVersion);
  status_.setReleaseNotesURL(notes);
  environment_.record(QStringLiteral("update available: ") + item.displayVersion, false);
  environment_.snapshot(u'v' + item.displayVersion + QStringLiteral(" available, checked ") + now());
}

void UpdateController::didNotFindUpdate() {
  status_.setChecking(false);
  status_.setFailed(false);
  status_.setLastChecked(QDateTime::currentDateTimeUtc());
  status_.setAvailability(UpdateStatus::Availability::upToDate);
  // Up to date means no notes to link.
  status_.setReleaseNotesURL(std::nullopt);
  environment_.record(QStringLiteral("update none: on the newest version"), false);
  environment_.snapshot(QStringLiteral("up to date, checked ") + now());
}

void UpdateController::didFinishUpdateCycle(const std::optional<UpdateError>& error) {
  status_.setChecking(false);
  // On success or "no update" only `checking` is cleared, since the found or not-found callback
  // has already set the rest.
  if (!error || error->code == UpdateError::noUpdate) return;
  // A failure after an update was found keeps the offer on show and does not mark the check
  // failed.
  if (status_.availability() == UpdateStatus::Availability::available) return;
  status_.setAvailability(UpdateStatus::Availability::unknown);
  status_.setFailed(true);
  const QString code = QString::number(error->code);
  environment_.record(QStringLiteral("update check failed, updater code ") + code, true);
  environment_.snapshot(QStringLiteral("check failed (updater ") + code + QStringLiteral("), ") + now());
}

void UpdateController::willRelaunchApplication() {
  // The receipt is written before the record, and `settingsOpen` is asked again only for the log
  // line.
  environment_.rememberSettings();
  environment_.record(QStringLiteral("relaunching for the update; Settings open: ") +
                          (environment_.settingsOpen() ? QStringLiteral("true") : QStringLiteral("false")),
                      false);
}

}  // namespace tessalo
