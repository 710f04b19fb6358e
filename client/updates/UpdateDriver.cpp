/*
 * Drives the update window from the updater's calls. Each show method writes the conversation into
 * session_ and stores the handler the updater waits on, in foundReply_, cancel_ or acknowledge_.
 * The actions that wireSession installs turn button presses back into calls of those handlers.
 * personAsked_ marks a conversation that is on screen; without it, not-found and error reports are
 * acknowledged at once without a window. A find the person did not start is dismissed at once.
 * Services let tests replace the window, the browser and the recorder.
 */
#include "UpdateDriver.h"

#include "foundation/FlightRecorder.h"
#include "navigation/SettingsPane.h"
#include "UpdateWindow.h"

#include <QDesktopServices>
#include <QPointer>

namespace tessalo {
namespace {

// Gives the lowercase stage name used in log lines. The trailing empty return covers a value
// outside the enumerators.
QString stageWord(UpdateSession::Stage stage) {
  switch (stage) {
    case UpdateSession::Stage::checking: return QStringLiteral("checking");
    case UpdateSession::Stage::found: return QStringLiteral("found");
    case UpdateSession::Stage::downloading: return QStringLiteral("downloading");
    case UpdateSession::Stage::extracting: return QStringLiteral("extracting");
    case UpdateSession::Stage::ready: return QStringLiteral("ready");
    case UpdateSession::Stage::installing: return QStringLiteral("installing");
    case UpdateSession::Stage::upToDate: return QStringLiteral("up-to-date");
    case UpdateSession::Stage::failed: return QStringLiteral("failed");
  }
  return {};
}

// Only addresses a browser or mail program should get leave the application.
bool opensOutside(const QUrl& url) {
  // The scheme is lowercased, so "HTTPS" passes too; file and custom schemes give false.
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

}  // namespace

// Members are built in declaration order, so runningVersion_ copies `current` before session_
// moves from it. resetForNewSession later restores the session's version from that copy.
UpdateDriver::UpdateDriver(QString current, std::optional<Services> services, QObject* parent)
    : QObject(parent), runningVersion_(current), session_(std::move(current)) {
  if (services) {
    services_ = std::move(*services);
  } else {
    // The default window is made on first show and owned by window_, so it lives as long as the
    // driver.
    services_.showWindow = [this] {
      if (!window_) window_ = std::make_unique<UpdateWindow>(session_);
      window_->show();
    };
    services_.hideWindow = [this] {
      if (window_) window_->hide();
    };
    services_.windowVisible = [this] { return window_ && window_->visible(); };
    services_.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services_.record = [](const QString& detail) {
      FlightRecorder::shared().record(QStringLiteral("updates"), detail, FlightRecorder::Level::info);
    };
  }
  // Gives the session's seven button actions their driver behaviour.
  wireSession();
}

UpdateDriver::~UpdateDriver() = default;

// Only errors in the updater's own domain get a rewritten sentence, with several codes sharing one
// sentence. Any other domain, or a code not listed, shows the error's own description.
QString UpdateDriver::explain(const UpdateError& error) {
  if (error.domain != QLatin1String(UpdateError::updaterDomain)) return error.description;
  const QString host = WebLinks::site().host();
  switch (error.code) {
    case 1000:
    case 1002:
      return host + QStringLiteral(" did not answer with the list of versions. Check that this computer is online, then "
                                   "press Try Again.");
    case 1003:
    case 1005:
      return QStringLiteral("This copy is running from a folder where it cannot replace itself. Install Tessalo in a "
                            "folder you can write to and open it from there.");
    case 2000:
    case 2001:
      return QStringLiteral("The download from ") + host +
             QStringLiteral(" stopped partway. Check that this computer is online, then press Try Again.");
    case 3000:
    case 3001:
    case 3002:
      return QStringLiteral("The download did not pass Tessalo's signature check, so nothing was installed. Press Try "
                            "Again to download it fresh.");
    case 4000:
    case 4001:
    case 4005:
    case 4012:
      return QStringLiteral("The system did not let Tessalo replace itself. Make sure you can write to the folder it is "
                            "installed in, then press Try Again.");
    default:
      return error.description;
  }
}

void UpdateDriver::show() {
  // The stage is logged on every show, including a refocus through showUpdateInFocus.
  services_.showWindow();
  services_.record(QStringLiteral("update window: ") + stageWord(session_.stage()));
}

void UpdateDriver::hide() { services_.hideWindow(); }

// The field is cleared before the call, so a handler that leads back here finds it empty. A
// replacement that the handler stores is kept.
void UpdateDriver::takeAndCall(std::function<void()>& handler) {
  if (auto taken = std::exchange(handler, nullptr)) taken();
}

void UpdateDriver::answer(UpdateChoice choice, const QString& word) {
  // An empty word skips the log line. When no reply is waiting, nothing is answered.
  if (!word.isEmpty()) services_.record(QStringLiteral("update choice: ") + word);
  if (auto reply = std::exchange(foundReply_, nullptr)) reply(choice);
}

void UpdateDriver::chooseInstall() {
  // Set before answering, so that a later showReadyToInstallAndRelaunch replies install by itself
  // instead of asking again.
  installChosen_ = true;
  // In ready the download is done, so the stage moves straight to installing. From found, the
  // download starts with the received count at zero.
  if (session_.stage() == UpdateSession::Stage::ready) {
    session_.setStage(UpdateSession::Stage::installing);
  } else {
    session_.setStage(UpdateSession::Stage::downloading);
    session_.setReceived(0);
  }
  answer(UpdateChoice::install, QStringLiteral("install"));
}

// Ending the conversation makes later background reports skip the window until a new check or
// find.
void UpdateDriver::endConversation() {
  hide();
  personAsked_ = false;
}

// Clears everything one conversation wrote and restores the running version. The stage and the
// stored handlers are left as they are, and callers set the stage next.
void UpdateDriver::resetForNewSession() {
  installChosen_ = false;
  infoURL_.clear();
  session_.setOffered({});
  session_.setCurrent(runningVersion_);
  session_.setReleased(std::nullopt);
  session_.setReceived(0);
  session_.setExpected(0);
  session_.setExtraction(0);
  session_.setNotesData(std::nullopt);
  session_.setNotesEncoding(std::nullopt);
  session_.setNotesBaseURL(std::nullopt);
  session_.setNotesURL(std::nullopt);
  session_.setNotesFailed(false);
  session_.setInformational(false);
  session_.setCritical(false);
}

void UpdateDriver::wireSession() {
  // Each action checks this pointer and does nothing once the driver has been destroyed.
  QPointer<UpdateDriver> self(this);
  const auto guarded = [self](void (UpdateDriver::*step)()) {
    return [self, step] {
      if (self) (self->*step)();
    };
  };
  session_.onInstall = guarded(&UpdateDriver::chooseInstall);
  // Later answers dismiss, then releases any waiting acknowledge handler before hiding the window.
  session_.onLater = [self] {
    if (!self) return;
    self->answer(UpdateChoice::dismiss, QStringLiteral("later"));
    self->takeAndCall(self->acknowledge_);
    self->endConversation();
  };
  session_.onSkip = [self] {
    if (!self) return;
    self->answer(UpdateChoice::skip, QStringLiteral("skip"));
    self->endConversation();
  };
  // The updater's cancel handler runs first. A waiting offer is then dismissed with an empty word,
  // so no second log line is written.
  session_.onCancel = [self] {
    if (!self) return;
    self->services_.record(QStringLiteral("update choice: cancel"));
    self->takeAndCall(self->cancel_);
    self->answer(UpdateChoice::dismiss, QString());
    self->endConversation();
  };
  session_.onClose = [self] {
    if (!self) return;
    self->takeAndCall(self->acknowledge_);
    self->endConversation();
  };
  // Retry keeps the conversation open: personAsked_ stays true, so the next report after retry is
  // shown.
  session_.onRetry = [self] {
    if (!self) return;
    self->takeAndCall(self->acknowledge_);
    if (self->retry) self->retry();
  };
  session_.onLearnMore = [self] {
    if (!self) return;
    // The link opens only when it is set and uses http, https or mailto. The offer is dismissed
    // whether or not the link opened.
    if (!self->infoURL_.isEmpty() && opensOutside(self->infoURL_)) self->services_.openURL(self->infoURL_);
    self->answer(UpdateChoice::dismiss, QStringLiteral("learn-more"));
    self->endConversation();
  };
}

void UpdateDriver::showUserInitiatedUpdateCheck(std::function<void()> cancel) {
  // A check the person starts always begins a fresh conversation and marks it asked, so the
  // not-found or error report that follows is shown.
  resetForNewSession();
  personAsked_ = true;
  cancel_ = std::move(cancel);
  session_.setStage(UpdateSession::Stage::checking);
  show();
}

void UpdateDriver::showUpdateFound(const UpdateItem& item, FoundUpdateState state, std::function<void(UpdateChoice)> reply) {
  // A result has arrived, so the checking cancel handler is no longer needed.
  cancel_ = nullptr;
  if (!state.userInitiated) {
    services_.record(QStringLiteral("update found quietly: ") + item.displayVersion);
    reply(UpdateChoice::dismiss);
    return;
  }
  // After a check the person started, the session is already reset; otherwise it is reset here
  // before the offer is written.
  if (!personAsked_) resetForNewSession();
  personAsked_ = true;
  foundReply_ = std::move(reply);
  session_.setOffered(item.displayVersion);
  session_.setReleased(item.published);
  session_.setInformational(item.informationOnly());
  session_.setCritical(item.critical);
  infoURL_ = item.infoURL;
  // The short notes address wins over the full one. The item's description becomes the notes data
  // only when there is no short address.
  const QUrl notes = !item.releaseNotesURL.isEmpty() ? item.releaseNotesURL : item.fullReleaseNotesURL;
  session_.setNotesURL(notes.isEmpty() ? std::nullopt : std::optional<QUrl>(notes));
  if (item.releaseNotesURL.isEmpty() && !item.description.isEmpty()) session_.setNotesData(item.description.toUtf8());
  // An update already downloaded goes straight to ready, which offers Install and Relaunch.
  session_.setStage(state.downloaded ? UpdateSession::Stage::ready : UpdateSession::Stage::found);
  show();
}

void UpdateDriver::showDownloadedReleaseNotes(const QByteArray& data, const QString& encoding, const QUrl& address) {
  // Where the page came from and how it is written first: the bytes are read against them.
  session_.setNotesEncoding(encoding.isEmpty() ? std::nullopt : std::optional<QString>(encoding));
  session_.setNotesBaseURL(address.isEmpty() ? std::nullopt : std::optional<QUrl>(address));
  session_.setNotesData(data);
  // A successful load clears an earlier failure, so the placeholder no longer says the notes did
  // not load.
  session_.setNotesFailed(false);
}

void UpdateDriver::showReleaseNotesFailedToDownload(const UpdateError& error) {
  session_.setNotesFailed(true);
  services_.record(QStringLiteral("release notes failed: ") + QString::number(error.code));
}

void UpdateDriver::showUpdateNotFound(const UpdateError&, std::function<void()> acknowledge) {
  cancel_ = nullptr;
  // Outside a conversation on screen, the acknowledge handler is called at once and never stored.
  if (!personAsked_) {
    acknowledge();
    return;
  }
  acknowledge_ = std::move(acknowledge);
  session_.setStage(UpdateSession::Stage::upToDate);
  show();
}

void UpdateDriver::showUpdaterError(const UpdateError& error, std::function<void()> acknowledge) {
  cancel_ = nullptr;
  // An error ends any pending offer, and its reply is dropped uncalled.
  foundReply_ = nullptr;
  services_.record(QStringLiteral("update error: ") + error.domain + u' ' + QString::number(error.code));
  if (!personAsked_) {
    acknowledge();
    return;
  }
  acknowledge_ = std::move(acknowledge);
  // The window shows the sentence from explain, not the raw description.
  session_.setStage(UpdateSession::Stage::failed, explain(error));
  show();
}

// Progress restarts at zero even when chooseInstall already set it, and the new cancel handler
// replaces any earlier one.
void UpdateDriver::showDownloadInitiated(std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  session_.setStage(UpdateSession::Stage::downloading);
  session_.setReceived(0);
}

void UpdateDriver::showDownloadDidReceiveExpectedContentLength(quint64 length) { session_.setExpected(length); }

// Adds each chunk to the running total; chunks of 4000 and 2500 bytes after a reset give 6500.
void UpdateDriver::showDownloadDidReceiveData(quint64 length) { session_.setReceived(session_.received() + length); }

void UpdateDriver::showDownloadDidStartExtractingUpdate() {
  // Unpacking offers no cancel: the handler is dropped, and the window shows no buttons in this
  // stage.
  cancel_ = nullptr;
  session_.setStage(UpdateSession::Stage::extracting);
  session_.setExtraction(0);
  services_.record(QStringLiteral("update downloaded: ") + QString::number(session_.received()) + QStringLiteral(" bytes"));
}

void UpdateDriver::showExtractionReceivedProgress(double progress) { session_.setExtraction(progress); }

void UpdateDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
  // The person already pressed Install, so the ready prompt is skipped and the updater is told to
  // install at once.
  if (installChosen_) {
    session_.setStage(UpdateSession::Stage::installing);
    reply(UpdateChoice::install);
    return;
  }
  foundReply_ = std::move(reply);
  session_.setStage(UpdateSession::Stage::ready);
  show();
}

void UpdateDriver::showInstallingUpdate(bool applicationTerminated, std::function<void()>) {
  session_.setStage(UpdateSession::Stage::installing);
  services_.record(QStringLiteral("update installing: ") + session_.offered() + QStringLiteral(", terminated ") +
                   (applicationTerminated ? QStringLiteral("true") : QStringLiteral("false")));
}

void UpdateDriver::showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledge) {
  services_.record(QStringLiteral("update installed, relaunched ") + (relaunched ? QStringLiteral("true") : QStringLiteral("false")));
  // The updater is acknowledged before the window is hidden.
  acknowledge();
  endConversation();
}

void UpdateDriver::showUpdateInFocus() {
  // The window is brought forward only when it is already visible; a hidden window stays hidden.
  if (services_.windowVisible()) show();
}

void UpdateDriver::dismissUpdateInstallation() {
  // Drops every waiting handler uncalled, forgets the install choice, then hides the window.
  foundReply_ = nullptr;
  cancel_ = nullptr;
  acknowledge_ = nullptr;
  installChosen_ = false;
  endConversation();
}

}  // namespace tessalo
