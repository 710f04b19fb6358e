/*
 * Drives update cycles against the signed feed. start checks the configuration and arms an hourly
 * timer that runs a scheduled check once checkInterval has passed since the last check. check
 * reads the feed through readFeed and tells the delegate. A user check then leads the window
 * through offer, answerFound, download with prepare, and answerReady, while a scheduled check may
 * prepare a version quietly and leave it pending until quit. Each user exchange is a Conversation
 * shared by the coroutines and the driver's callbacks. conversation_ holds the current one, and
 * anything arriving for a cancelled or replaced conversation is dropped.
 */
#include "FeedUpdater.h"

#include "Feed.h"
#include "foundation/DescribedError.h"
#include "foundation/Network.h"
#include "Relaunch.h"
#include "Signature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace tessalo {
namespace {

// Only the first call runs the handler. The flag sits in a shared_ptr, so every copy of the
// returned function shares it and the driver cannot answer twice.
template <class... Arguments>
std::function<void(Arguments...)> once(std::function<void(Arguments...)> handler) {
  auto used = std::make_shared<bool>(false);
  return [used, handler = std::move(handler)](Arguments... arguments) {
    if (std::exchange(*used, true)) return;
    handler(arguments...);
  };
}

UpdateError error(int code, QString description) {
  UpdateError failure;
  failure.code = code;
  failure.description = std::move(description);
  return failure;
}

// An https start may be redirected to any host; an http start (loopback only, by allowedAddress)
// must stay on the same origin.
Outgoing getting(const QUrl& url) {
  // From http (this computer only) no redirect may leave it; from https none may go to http.
  return {QByteArrayLiteral("GET"), {}, url.scheme() == u"https" ? Redirects::anyHost : Redirects::sameOrigin};
}

// The download's file, telling each write before it is made; a write refused stops the download.
class CountingFile : public QFile {
 public:
  CountingFile(const QString& path, std::function<bool(qint64)> onWrite) : QFile(path), onWrite_(std::move(onWrite)) {}

 protected:
  // Returning -1 fails the write, and a refused write stops the download.
  qint64 writeData(const char* data, qint64 size) override {
    if (!onWrite_(size)) {
      setErrorString(QStringLiteral("stopped"));
      return -1;
    }
    return QFile::writeData(data, size);
  }

 private:
  std::function<bool(qint64)> onWrite_;
};

// Off the main thread: the signature over the whole download, then the guarded unpacking, then
// the new program's answer to "--version". Nothing downloaded runs before the signature holds.
std::optional<UpdateError> verifyAndUnpack(const QString& archivePath, const QByteArray& signature,
                                           const QByteArray& publicKey, const QString& staging,
                                           const QString& programName, const Unpack::Limits& limits,
                                           std::chrono::milliseconds programCheck,
                                           const std::function<void(double)>& progress) {
  {
    // Scoped so the file and its mapping are released before unpacking reads the archive.
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly)) {
      return error(UpdateError::archiveUnsigned, QStringLiteral("The download could not be read back."));
    }
    const uchar* bytes = archive.map(0, archive.size());
    // A failed mapping counts as a failed signature check, so nothing is unpacked.
    if (bytes == nullptr ||
        !Signature::verify(publicKey, QByteArrayView(bytes, archive.size()), signature)) {
      return error(UpdateError::archiveUnsigned,
                   QStringLiteral("The download did not pass Tessalo's signature check, so nothing was installed."));
    }
  }
  if (auto refused = Unpack::extract(archivePath, staging, limits, progress)) {
    return error(UpdateError::archiveUnpackFailed, *refused);
  }
  QProcess program;
  program.setProgram(staging + QStringLiteral("/bin/") + programName);
  program.setArguments({QStringLiteral("--version")});
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QIODevice::ReadOnly);
  // Starting and finishing each get the full programCheck budget. The new program must exit
  // normally with code 0.
  const bool finished = program.waitForStarted(int(programCheck.count())) && program.waitForFinished(int(programCheck.count()));
  if (!finished) program.kill();
  if (!finished || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
    // Gives a killed process up to a second to end before `program` leaves scope.
    program.waitForFinished(1000);
    return error(UpdateError::archiveNoProgram,
                 QStringLiteral("The new version's program did not answer, so nothing was installed."));
  }
  return std::nullopt;
}

}  // namespace

// Shared between a check, its driver callbacks and the download coroutines; a flag set by one side
// is read by the others.
struct FeedUpdater::Conversation {
  bool quiet = false;      // the daily check preparing a version without the window
  bool cancelled = false;  // the user cancelled: what arrives later is dropped
  bool downloading = false;
};

FeedUpdater::FeedUpdater(Config config, QSettings& settings, UpdateUserDriver& driver, UpdaterDelegate& delegate,
                         QObject* parent)
    : QObject(parent), config_(std::move(config)), settings_(settings), driver_(driver), delegate_(delegate) {}

FeedUpdater::~FeedUpdater() = default;

std::optional<UpdateError> FeedUpdater::start() {
  // A second start does nothing and reports no error.
  if (started_) return std::nullopt;
  if (!Feed::allowedAddress(config_.feed) || config_.publicKey.size() != Signature::publicKeySize) {
    return error(UpdateError::notConfigured,
                 QStringLiteral("This build carries no signed update feed (address and key)."));
  }
  layout_ = InstallLayout::of(config_.executable);
  // Sweeps only a layout it can write to.
  if (layout_ && layout_->writable()) layout_->sweep();
  started_ = true;
  daily_.setInterval(std::chrono::hours(1));
  connect(&daily_, &QTimer::timeout, this, [this] {
    const auto last = lastUpdateCheckDate();
    // A missing or unreadable last-check date counts as due; otherwise the hourly tick runs a
    // check only once checkInterval has passed since that date.
    const bool due = !last || last->secsTo(QDateTime::currentDateTimeUtc()) >=
                                  std::chrono::duration_cast<std::chrono::seconds>(checkInterval).count();
    if (automaticallyChecksForUpdates() && due) runScheduledCheck();
  });
  daily_.start();
  if (QCoreApplication* application = QCoreApplication::instance()) {
    // A version prepared quietly becomes current when the application quits.
    connect(application, &QCoreApplication::aboutToQuit, this, &FeedUpdater::installPendingAtQuit);
  }
  return std::nullopt;
}

void FeedUpdater::checkForUpdateInformation() {
  if (started_) check(Kind::probe);
}

void FeedUpdater::checkForUpdates() {
  if (started_) check(Kind::user);
}

void FeedUpdater::runScheduledCheck() {
  if (started_) check(Kind::scheduled);
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
  // Checks default to on and downloads to off when nothing is stored.
  return settings_.value(QLatin1String(automaticChecksKey), true).toBool();
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool value) {
  settings_.setValue(QLatin1String(automaticChecksKey), value);
}

bool FeedUpdater::automaticallyDownloadsUpdates() const {
  return settings_.value(QLatin1String(automaticDownloadsKey), false).toBool();
}

void FeedUpdater::setAutomaticallyDownloadsUpdates(bool value) {
  settings_.setValue(QLatin1String(automaticDownloadsKey), value);
}

std::optional<QDateTime> FeedUpdater::lastUpdateCheckDate() const {
  const QDateTime date = QDateTime::fromString(settings_.value(QLatin1String(lastCheckKey)).toString(), Qt::ISODate);
  if (!date.isValid()) return std::nullopt;
  return date;
}

bool FeedUpdater::canReplaceItself() const { return !installRefusal(); }

std::optional<UpdateError> FeedUpdater::installRefusal() const {
  const QString sentence = QStringLiteral(
      "This copy is running from a folder where it cannot replace itself. Install Tessalo in a folder you can write "
      "to and open it from there.");
  // Same sentence, but no layout and a read-only layout get different codes.
  if (!layout_) return error(UpdateError::cannotReplaceHere, sentence);
  if (!layout_->writable()) return error(UpdateError::rootNotWritable, sentence);
  return std::nullopt;
}

void FeedUpdater::finishCycle(const std::optional<UpdateError>& failure) { delegate_.didFinishUpdateCycle(failure); }

void FeedUpdater::fail(const std::shared_ptr<Conversation>& conversation, const UpdateError& failure) {
  // Clears the current conversation only when it is this one; quiet or cancelled conversations
  // fail silently.
  if (conversation_ == conversation) conversation_.reset();
  if (conversation->quiet || conversation->cancelled) return;
  driver_.showUpdaterError(failure, [] {});
}

QCoro::Task<> FeedUpdater::check(Kind kind) {
  // Probe and scheduled checks are skipped while a read runs; a user check always reads.
  if (kind != Kind::user && reading_) co_return;  // the running read ends this probe's cycle too
  std::shared_ptr<Conversation> conversation;
  if (kind == Kind::user) {
    // A download under way is brought forward; a conversation only waiting for an answer gives
    // way to the new check, so a reply the window dropped cannot block checks for good.
    if (conversation_ && !conversation_->cancelled && conversation_->downloading) {
      driver_.showUpdateInFocus();
      co_return;
    }
    conversation = std::make_shared<Conversation>();
    conversation_ = conversation;
    // The window's cancel only marks the conversation; results arriving later see the flag and are
    // dropped.
    driver_.showUserInitiatedUpdateCheck(once<>(std::function<void()>([conversation] { conversation->cancelled = true; })));
  }
  // The updater may be destroyed during the await; self turns null and the coroutine stops without
  // touching members.
  QPointer<FeedUpdater> self(this);
  reading_ = true;
  const auto result = co_await readFeed();
  if (!self) co_return;
  reading_ = false;
  // Stamped after every finished read, failed or not, so the hourly tick's interval counts from
  // here.
  settings_.setValue(QLatin1String(lastCheckKey), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  if (const auto* failure = std::get_if<UpdateError>(&result)) {
    // Only a user check shows the failure; the delegate always hears that the cycle ended.
    if (conversation) fail(conversation, *failure);
    finishCycle(*failure);
    co_return;
  }
  const std::optional<UpdateItem> item = std::get<std::optional<UpdateItem>>(result);
  if (!item) {
    delegate_.didNotFindUpdate();
    const UpdateError none = error(UpdateError::noUpdate, QStringLiteral("You have the newest version."));
    if (conversation) {
      if (conversation_ == conversation) conversation_.reset();
      // A conversation cancelled during the read still ends here but shows nothing.
      if (!conversation->cancelled) driver_.showUpdateNotFound(none, [] {});
    }
    finishCycle(none);
    co_return;
  }
  delegate_.foundValidUpdate(*item);
  finishCycle(std::nullopt);
  // Only an uncancelled user conversation gets the offer; one cancelled during the read is cleared
  // on the next line.
  if (kind == Kind::user && !conversation->cancelled) offer(conversation, *item, true);
  if (kind == Kind::user && conversation->cancelled && conversation_ == conversation) conversation_.reset();
  // Only scheduled checks go on, and not for the version the user skipped.
  if (kind != Kind::scheduled || settings_.value(QLatin1String(skippedKey)).toString() == item->version) co_return;
  // Tells the driver of the update with both flags false and a handler that ignores the answer.
  driver_.showUpdateFound(*item, {false, false}, [](UpdateChoice) {});
  // A quiet download needs downloads on, an archive, a writable layout, and no version already
  // pending.
  if (!automaticallyDownloadsUpdates() || item->informationOnly() || installRefusal() || !pendingAtQuit_.isEmpty()) {
    co_return;
  }
  auto quiet = std::make_shared<Conversation>();
  quiet->quiet = true;
  const UpdateItem offered = *item;
  const auto prepared = co_await prepare(quiet, offered);
  // A quiet conversation is never cancelled, so with self alive nullopt means the version was
  // prepared and settled; it is switched in at quit.
  if (self && !prepared) pendingAtQuit_ = offered.version;
}

QCoro::Task<std::variant<std::optional<UpdateItem>, UpdateError>> FeedUpdater::readFeed() {
  const QNetworkRequest request(config_.feed);
  const Outgoing outgoing = getting(config_.feed);
  const ReplyLimits limits{Feed::documentLimit, 0};
  const std::chrono::milliseconds timeout = config_.timeout;
  const QString site = config_.feed.host();
  HttpReply reply;
  try {
    reply = co_await exchange(request, outgoing, timeout, nullptr, limits);
  } catch (const DescribedError& failure) {
    // An answer reported too large is a refusal; any other transport failure is unreadable.
    const int code = failure.description() == tooLargeAnswer() ? UpdateError::feedRefused : UpdateError::feedUnreadable;
    co_return error(code, failure.description());
  }
  // Only 200 counts; a redirect target's answer arrives here as its final status.
  if (reply.status != 200) {
    co_return error(UpdateError::feedUnreadable,
                    QStringLiteral("%1 did not answer with the list of versions.").arg(site));
  }
  auto read = Feed::read(reply.body, config_.publicKey, config_.architecture);
  if (const auto* refused = std::get_if<QString>(&read)) co_return error(UpdateError::feedRefused, *refused);
  // An empty optional means no item is newer than the running version.
  co_return Feed::newest(std::get<QList<UpdateItem>>(read), config_.runningVersion);
}

void FeedUpdater::offer(std::shared_ptr<Conversation> conversation, const UpdateItem& item, bool userInitiated) {
  // The offer says whether this version is already prepared for quit.
  const bool downloaded = !pendingAtQuit_.isEmpty() && pendingAtQuit_ == item.version;
  driver_.showUpdateFound(item, {userInitiated, downloaded},
                          once<UpdateChoice>(std::function<void(UpdateChoice)>(
                              [this, conversation, item](UpdateChoice choice) { answerFound(conversation, item, choice); })));
  // Notes load alongside the offer and are dropped if the conversation has moved on.
  if (!item.releaseNotesURL.isEmpty()) fetchNotes(conversation, item.releaseNotesURL);
}

QCoro::Task<> FeedUpdater::fetchNotes(std::shared_ptr<Conversation> conversation, QUrl address) {
  QPointer<FeedUpdater> self(this);
  const QNetworkRequest request(address);
  const Outgoing outgoing = getting(address);
  const ReplyLimits limits{Feed::notesLimit, 0};
  const std::chrono::milliseconds timeout = config_.timeout;
  HttpReply reply;
  std::optional<UpdateError> failure;
  try {
    reply = co_await exchange(request, outgoing, timeout, nullptr, limits);
  } catch (const DescribedError& problem) {
    failure = error(UpdateError::feedUnreadable, problem.description());
  }
  // Dropped when the updater is gone, the user cancelled, or a newer conversation took over.
  if (!self || conversation->cancelled || conversation_ != conversation) co_return;
  if (!failure && reply.status != 200) {
    failure = error(UpdateError::feedUnreadable, QStringLiteral("The release notes did not load."));
  }
  if (failure) {
    driver_.showReleaseNotesFailedToDownload(*failure);
    co_return;
  }
  driver_.showDownloadedReleaseNotes(reply.body, QString(), address);
}

void FeedUpdater::answerFound(std::shared_ptr<Conversation> conversation, const UpdateItem& item, UpdateChoice choice) {
  // The skip is stored, so later scheduled checks stay silent about this version; the conversation
  // then ends below.
  if (choice == UpdateChoice::skip) settings_.setValue(QLatin1String(skippedKey), item.version);
  // Any answer other than install, or an item without an archive, ends the conversation.
  if (choice != UpdateChoice::install || item.informationOnly()) {
    if (conversation_ == conversation) conversation_.reset();
    return;
  }
  if (const auto refused = installRefusal()) {
    fail(conversation, *refused);
    return;
  }
  // A version already prepared for quit is installed at once without downloading it again.
  if (!pendingAtQuit_.isEmpty() && pendingAtQuit_ == item.version) {
    answerReady(conversation, item, UpdateChoice::install);
    return;
  }
  download(conversation, item);
}

QCoro::Task<> FeedUpdater::download(std::shared_ptr<Conversation> conversation, UpdateItem item) {
  QPointer<FeedUpdater> self(this);
  // While this is set, a new user check brings this window forward instead of replacing the
  // conversation.
  conversation->downloading = true;
  driver_.showDownloadInitiated(once<>(std::function<void()>([conversation] { conversation->cancelled = true; })));
  const auto failure = co_await prepare(conversation, item);
  if (!self) co_return;
  // A cancelled download ends with nothing shown; prepare's scope guards have already removed the
  // files.
  if (conversation->cancelled) {
    if (conversation_ == conversation) conversation_.reset();
    co_return;
  }
  if (failure) {
    fail(conversation, *failure);
    co_return;
  }
  // Cleared once prepared, so a later user check may replace a conversation that only waits at
  // ready to install.
  conversation->downloading = false;
  driver_.showReadyToInstallAndRelaunch(once<UpdateChoice>(std::function<void(UpdateChoice)>(
      [this, conversation, item](UpdateChoice choice) { answerReady(conversation, item, choice); })));
}

QCoro::Task<std::optional<UpdateError>> FeedUpdater::prepare(std::shared_ptr<Conversation> conversation,
                                                            UpdateItem item) {
  QPointer<FeedUpdater> self(this);
  // Callers reach prepare only past the informationOnly() and installRefusal() checks; the archive
  // and layout_ are used here without further tests.
  const UpdateArchive archive = *item.archive;
  if (!conversation->quiet) driver_.showDownloadDidReceiveExpectedContentLength(quint64(archive.length));
  const QString downloadPath = layout_->scratch(QStringLiteral("download"));
  const QString staging = layout_->scratch(QStringLiteral("staging"));
  // The download file is always removed; the staging folder is removed unless settle succeeds and
  // its guard is dismissed.
  auto removeScratch = qScopeGuard([downloadPath] { QFile::remove(downloadPath); });
  auto removeStaging = qScopeGuard([staging] { QDir(staging).removeRecursively(); });
  // After the updater is gone or the user cancelled, each write is refused, which stops the
  // download; otherwise each chunk's size is reported to a visible window.
  CountingFile file(downloadPath, [this, self, conversation](qint64 size) {
    if (!self || conversation->cancelled) return false;
    if (!conversation->quiet) driver_.showDownloadDidReceiveData(quint64(size));
    return true;
  });
  // NewOnly fails when a file is already there, which ends as downloadFailed.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    co_return error(UpdateError::downloadFailed, QStringLiteral("The download could not be saved (%1).").arg(file.errorString()));
  }
  const QNetworkRequest request(archive.url);
  const Outgoing outgoing = getting(archive.url);
  const ReplyLimits limits{qint64{64} << 10, archive.length};
  const std::chrono::milliseconds timeout = config_.timeout;
  std::optional<UpdateError> failure;
  HttpReply reply;
  try {
    reply = co_await exchange(request, outgoing, timeout, &file, limits);
  } catch (const DescribedError& problem) {
    // An answer reported too large counts as the wrong length.
    const bool overlong = problem.description() == tooLargeAnswer();
    failure = error(overlong ? UpdateError::downloadWrongLength : UpdateError::downloadFailed, problem.description());
  }
  // Cancellation or destruction returns no error; callers check cancelled themselves.
  if (!self || conversation->cancelled) co_return std::nullopt;
  // Closed before its size is read and before the worker maps it.
  file.close();
  if (failure) co_return failure;
  if (reply.status != 200) {
    co_return error(UpdateError::downloadFailed, QStringLiteral("The download was refused (HTTP %1).").arg(reply.status.value_or(0)));
  }
  // The download must match the feed's length exactly, for example "ended at 1000 of 1024 bytes"
  // fails.
  if (file.size() != archive.length) {
    co_return error(UpdateError::downloadWrongLength,
                    QStringLiteral("The download ended at %1 of %2 bytes.").arg(file.size()).arg(archive.length));
  }
  if (!conversation->quiet) driver_.showDownloadDidStartExtractingUpdate();
  // mkdir fails when the folder already exists or its parent is missing.
  if (!QDir().mkdir(staging)) {
    co_return error(UpdateError::archiveUnpackFailed, QStringLiteral("The folder to unpack into could not be made."));
  }
  // Called on the worker thread; the update is queued onto this object's thread and rechecks self
  // and the conversation there before reaching the driver.
  const auto progress = [this, self, conversation](double share) {
    QMetaObject::invokeMethod(this, [this, self, conversation, share] {
      if (self && !conversation->quiet && !conversation->cancelled) driver_.showExtractionReceivedProgress(share);
    }, Qt::QueuedConnection);
  };
  // The signature check, unpacking and program check run off the main thread, and the coroutine
  // resumes when they end.
  QFuture<std::optional<UpdateError>> work =
      QtConcurrent::run(verifyAndUnpack, downloadPath, archive.signature, config_.publicKey, staging,
                        QFileInfo(config_.executable).fileName(), config_.limits, config_.programCheck,
                        std::function<void(double)>(progress));
  const std::optional<UpdateError> outcome = co_await work;
  if (!self) co_return std::nullopt;
  if (outcome) co_return outcome;
  // settle receives the staging folder and the version; its refusal sentence becomes the error.
  if (const auto refused = layout_->settle(staging, item.version)) {
    co_return error(UpdateError::installMoveFailed, *refused);
  }
  removeStaging.dismiss();
  co_return std::nullopt;
}

void FeedUpdater::answerReady(std::shared_ptr<Conversation> conversation, const UpdateItem& item, UpdateChoice choice) {
  // Any answer other than install ends the conversation and switches nothing.
  if (choice != UpdateChoice::install) {
    if (conversation_ == conversation) conversation_.reset();
    return;
  }
  driver_.showInstallingUpdate(false, [] {});
  // A failed switch is reported through fail, so a quiet or cancelled conversation shows nothing.
  if (const auto refused = layout_->switchCurrent(item.version)) {
    fail(conversation, error(UpdateError::installLinkFailed, *refused));
    return;
  }
  // Cleared so the aboutToQuit handler does not switch again.
  pendingAtQuit_.clear();
  if (conversation_ == conversation) conversation_.reset();
  delegate_.willRelaunchApplication();
  Relaunch::request(layout_->programOf(item.version));
  // The relaunch is requested before quitting, for the new version's program.
  if (config_.quit) config_.quit();
}

void FeedUpdater::installPendingAtQuit() {
  if (pendingAtQuit_.isEmpty() || !layout_) return;
  // std::exchange empties the pending version before switching; a refusal at quit is not reported.
  layout_->switchCurrent(std::exchange(pendingAtQuit_, QString()));
}

}  // namespace tessalo
