// The updater's user-interface driver: keeps the current conversation in the session the update
// window draws, holds the handlers the updater waits on, and turns the window's buttons into
// the updater's replies. Every handler is taken out of its field before it is called, so none is
// called twice; one that a conversation leaves behind is dropped uncalled. Main thread only.
#pragma once

#include "updater/Updater.h"
#include "UpdateSession.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tessalo {

class UpdateWindow;

class UpdateDriver : public QObject, public UpdateUserDriver {
  Q_OBJECT

 public:
  // What the driver reaches beyond the session; tests replace it.
  struct Services {
    std::function<void()> showWindow;  // make on first use, place, bring forward
    std::function<void()> hideWindow;  // order out, when it exists
    std::function<bool()> windowVisible;
    std::function<void(const QUrl&)> openURL;
    std::function<void(const QString&)> record;  // kind "updates", level info
  };

  // `current` is the running version without "v". Without services the driver shows its own
  // update window.
  explicit UpdateDriver(QString current, std::optional<Services> services = std::nullopt, QObject* parent = nullptr);
  ~UpdateDriver() override;

  UpdateSession& session() { return session_; }
  // What `onRetry` calls after acknowledging; the controller sets it.
  std::function<void()> retry = [] {};
  bool installChosen() const { return installChosen_; }
  bool personAsked() const { return personAsked_; }

  // The failure sentence for an updater error.
  static QString explain(const UpdateError& error);

  void showUserInitiatedUpdateCheck(std::function<void()> cancel) override;
  void showUpdateFound(const UpdateItem& item, FoundUpdateState state, std::function<void(UpdateChoice)> reply) override;
  void showDownloadedReleaseNotes(const QByteArray& data, const QString& encoding, const QUrl& address) override;
  void showReleaseNotesFailedToDownload(const UpdateError& error) override;
  void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledge) override;
  void showUpdaterError(const UpdateError& error, std::function<void()> acknowledge) override;
  void showDownloadInitiated(std::function<void()> cancel) override;
  void showDownloadDidReceiveExpectedContentLength(quint64 length) override;
  void showDownloadDidReceiveData(quint64 length) override;
  void showDownloadDidStartExtractingUpdate() override;
  void showExtractionReceivedProgress(double progress) override;
  void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override;
  void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) override;
  void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledge) override;
  void showUpdateInFocus() override;
  void dismissUpdateInstallation() override;

 private:
  void show();
  void hide();
  void answer(UpdateChoice choice, const QString& word);
  void chooseInstall();
  void resetForNewSession();
  void wireSession();
  void takeAndCall(std::function<void()>& handler);
  void endConversation();

  QString runningVersion_;
  UpdateSession session_;
  Services services_;
  std::unique_ptr<UpdateWindow> window_;
  std::function<void(UpdateChoice)> foundReply_;
  std::function<void()> cancel_;
  std::function<void()> acknowledge_;
  QUrl infoURL_;
  bool installChosen_ = false;
  bool personAsked_ = false;
};

}  // namespace tessalo
