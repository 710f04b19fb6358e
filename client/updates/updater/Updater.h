// The updater as the application talks to it: the updater object the controller starts and
// asks, the delegate that hears about checks, and the user-interface driver that hears each step
// of a conversation and answers through the handlers it is given. Every handler is meant to be
// called at most once; the updater ignores a second call. Main thread only.
#pragma once

#include "UpdateItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessalo {

enum class UpdateChoice { install, skip, dismiss };

struct FoundUpdateState {
  bool userInitiated = false;
  bool downloaded = false;  // or being installed: the window can offer the install at once
};

class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;
  virtual void foundValidUpdate(const UpdateItem& item) = 0;
  virtual void didNotFindUpdate() = 0;
  // Ends every check, found or not; absent error or code 1001 when nothing went wrong.
  virtual void didFinishUpdateCycle(const std::optional<UpdateError>& error) = 0;
  // Synchronously, just before the application quits to start the new version.
  virtual void willRelaunchApplication() = 0;
};

class UpdateUserDriver {
 public:
  virtual ~UpdateUserDriver() = default;
  virtual void showUserInitiatedUpdateCheck(std::function<void()> cancel) = 0;
  virtual void showUpdateFound(const UpdateItem& item, FoundUpdateState state,
                               std::function<void(UpdateChoice)> reply) = 0;
  virtual void showDownloadedReleaseNotes(const QByteArray& data, const QString& encoding, const QUrl& address) = 0;
  virtual void showReleaseNotesFailedToDownload(const UpdateError& error) = 0;
  virtual void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledge) = 0;
  virtual void showUpdaterError(const UpdateError& error, std::function<void()> acknowledge) = 0;
  virtual void showDownloadInitiated(std::function<void()> cancel) = 0;
  virtual void showDownloadDidReceiveExpectedContentLength(quint64 length) = 0;
  virtual void showDownloadDidReceiveData(quint64 length) = 0;
  virtual void showDownloadDidStartExtractingUpdate() = 0;
  virtual void showExtractionReceivedProgress(double progress) = 0;
  virtual void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) = 0;
  virtual void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) = 0;
  virtual void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledge) = 0;
  virtual void showUpdateInFocus() = 0;
  virtual void dismissUpdateInstallation() = 0;
};

class Updater {
 public:
  virtual ~Updater() = default;
  // Starts the daily checks and sweeps what an interrupted install left; an error when the
  // updater cannot run at all.
  virtual std::optional<UpdateError> start() = 0;
  // A probe: answers only through the delegate.
  virtual void checkForUpdateInformation() = 0;
  // The user's check: drives the window through the user driver.
  virtual void checkForUpdates() = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
  virtual bool automaticallyDownloadsUpdates() const = 0;
  virtual void setAutomaticallyDownloadsUpdates(bool value) = 0;
  virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
  // Running from a layout whose versions folder can take a new version.
  virtual bool canReplaceItself() const = 0;
};

}  // namespace tessalo
