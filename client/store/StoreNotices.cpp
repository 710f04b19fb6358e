// The store's words and reports: how it reacts to the network coming back, the notices it shows
// about reaching the service, the sentences of errors, and the state snapshot of the diagnostic
// record.
#include "Store.h"

#include "foundation/Build.h"
#include "foundation/ErrorText.h"

#include <QCoreApplication>

namespace tessalo {
namespace {

// Turns an engine error into a sentence for the user. A bad id or a bad rating is phrased around
// the error's text or rating, so a rating of 5 reads "The rating 5 is not one of 1 to 4.". Other
// kinds pass their text through unchanged.
QString engineSentence(const EngineError& error) {
  const QString text = QString::fromStdString(error.text());
  switch (error.kind()) {
    case EngineError::Case::BadId:
      return QStringLiteral("The card id \"") + text + QStringLiteral("\" is not valid.");
    case EngineError::Case::BadRating:
      return QStringLiteral("The rating ") + QString::number(error.rating()) +
             QStringLiteral(" is not one of 1 to 4.");
    default:
      return text;
  }
}

// Names a server failure compactly for the diagnostic record rather than for the user. A server
// failure with status 503 becomes server(503), and transport and refused failures keep their
// description in quotes.
QString failureCase(const Server::Failure& failure) {
  switch (failure.kind()) {
    case Server::Failure::Kind::server:
      return QStringLiteral("server(%1)").arg(failure.status());
    case Server::Failure::Kind::transport:
      return QStringLiteral("transport(\"%1\")").arg(failure.description());
    case Server::Failure::Kind::refused:
      return QStringLiteral("refused(\"%1\")").arg(failure.description());
    case Server::Failure::Kind::notPaired:
      return QStringLiteral("notPaired");
    case Server::Failure::Kind::badCredentials:
      return QStringLiteral("badCredentials");
  }
  // Reached only for a kind that none of the cases above match.
  return QStringLiteral("failure");
}


}  // namespace

// True only for a Server::Failure of kind notPaired; other exception types and other failure kinds
// give false.
bool Store::isNotPaired(const std::exception& error) {
  const auto* failure = dynamic_cast<const Server::Failure*>(&error);
  return failure != nullptr && failure->kind() == Server::Failure::Kind::notPaired;
}

// Without a network monitor, no reconnect handling is installed at all.
void Store::watchNetwork() {
  if (services_.network == nullptr) return;
  connect(services_.network, &NetworkMonitor::reported, this, [this](bool online) { networkReported(online); });
}

// Acts only on a change to online, and only in paired mode with stored credentials. A repeated
// report changes nothing, and going offline only updates wasOnline_.
QCoro::Task<void> Store::networkReported(bool online) {
  if (online == wasOnline_) co_return;
  wasOnline_ = online;
  if (!online) co_return;
  if (mode_ != Mode::paired || !credentials()) co_return;
  record(QStringLiteral("network.back"), QStringLiteral("%1 answers waiting").arg(open_->sync.pending.size()));
  // A ready store without an offline notice only has to sync its queue. Any other state means the
  // last load did not reach the server, so the whole load runs again.
  if (!offline_ && phase_ == Phase::ready) {
    co_await sync();
  } else {
    co_await load();
  }
}

// Builds at most two sentences, worded singular or plural per count: held answers carry times
// ahead of the server's, and refused ones were rejected as malformed. A count below one adds
// nothing, so held 2 and refused 0 gives one sentence starting "2 answers carry times". With
// neither, there is no notice.
std::optional<QString> Store::syncNotice(qint64 held, qint64 refused) {
  const QString device = QStringLiteral("this ") + QLatin1String(deviceWord);
  QStringList sentences;
  if (held >= 1) {
    const bool one = held == 1;
    sentences.append(QString::number(held) + QStringLiteral(" answer") +
                     (one ? QStringLiteral(" carries a time") : QStringLiteral("s carry times")) +
                     QStringLiteral(" ahead of the server's, so ") + device +
                     QStringLiteral("'s clock is probably wrong. ") +
                     (one ? QStringLiteral("It stays") : QStringLiteral("They stay")) + QStringLiteral(" here and ") +
                     (one ? QStringLiteral("goes") : QStringLiteral("go")) +
                     QStringLiteral(" up once the time is right."));
  }
  if (refused >= 1) {
    const bool one = refused == 1;
    sentences.append(QStringLiteral("The server refused ") + QString::number(refused) + QStringLiteral(" answer") +
                     (one ? QString() : QStringLiteral("s")) + QStringLiteral(" as malformed, so ") +
                     (one ? QStringLiteral("it is") : QStringLiteral("they are")) + QStringLiteral(" on ") + device +
                     QStringLiteral(" only."));
  }
  if (sentences.isEmpty()) return std::nullopt;
  return sentences.join(u' ');
}

// An expired sign-in gets its own sentence. Any other error is described and wrapped with the note
// that study goes on from the copy on disk.
QString Store::notice(const std::exception& error) {
  if (isNotPaired(error)) return QStringLiteral("This device's sign-in has expired. Sign in again to keep syncing.");
  return QStringLiteral("Could not reach the server: ") + continuing(describe(error)) +
         QStringLiteral(" Studying from the last copy on this device; answers upload when it is back.");
}

// Picks the most specific text available: the error's own description, then an engine error as a
// sentence, and otherwise what() read as UTF-8.
QString Store::describe(const std::exception& error) {
  if (const auto* described = dynamic_cast<const DescribedError*>(&error)) return described->description();
  if (const auto* engine = dynamic_cast<const EngineError*>(&error)) return engineSentence(*engine);
  return QString::fromUtf8(error.what());
}

// The record's counterpart of describe: server failures use failureCase, and decode, network and
// file errors wrap describe's text with a family label, such as network("..."). Anything else
// falls back to what(). The checks run in order, so a type matching several takes the first label.
QString Store::plainDescription(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const Server::Failure*>(&error)) return failureCase(*failure);
  if (dynamic_cast<const DecodeError*>(&error) != nullptr) return QStringLiteral("decode(\"%1\")").arg(describe(error));
  if (dynamic_cast<const NetworkError*>(&error) != nullptr) return QStringLiteral("network(\"%1\")").arg(describe(error));
  if (dynamic_cast<const FileError*>(&error) != nullptr) return QStringLiteral("file(\"%1\")").arg(describe(error));
  return QString::fromUtf8(error.what());
}

// Collects the store's state as strings for the diagnostic record: missing values read "none",
// flags read "true" or "false", and a failed phase carries its reason after "failed: ". It reads
// open_ without a check, so a collection must be open.
QMap<QString, QString> Store::snapshot() const {
  const auto stored = credentials();
  const auto yesNo = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  QString bundle = QCoreApplication::applicationName();
  // An application without a name shows "?" rather than an empty field.
  if (bundle.isEmpty()) bundle = QStringLiteral("?");
  QString phase;
  switch (phase_) {
    case Phase::loading: phase = QStringLiteral("loading"); break;
    case Phase::ready: phase = QStringLiteral("ready"); break;
    case Phase::failed: phase = QStringLiteral("failed: ") + failure_; break;
  }
  return {
      {QStringLiteral("build"), Build::shortLine()},
      {QStringLiteral("bundle"), bundle},
      {QStringLiteral("device"), QLatin1String(deviceWord)},
      {QStringLiteral("mode"), mode_ == Mode::paired ? QStringLiteral("synced") : QStringLiteral("this device only")},
      {QStringLiteral("phase"), phase},
      {QStringLiteral("server"), hostOf(stored, QStringLiteral("none"))},
      {QStringLiteral("account"), stored && stored->email ? *stored->email : QStringLiteral("none")},
      {QStringLiteral("decks"), QString::number(decks_.size())},
      {QStringLiteral("cards"), QString::number(cards_.size())},
      {QStringLiteral("answers"), QString::number(reviewCount_)},
      {QStringLiteral("answersQueued"), QString::number(pendingUploads_)},
      {QStringLiteral("cursor"), QString::number(open_->sync.cursor)},
      {QStringLiteral("lastSyncedAt"),
       lastSyncedAt_ ? lastSyncedAt_->toUTC().toString(Qt::ISODate) : QStringLiteral("never")},
      {QStringLiteral("notice"), offline_.value_or(QStringLiteral("none"))},
      {QStringLiteral("clockAhead"), yesNo(clockAhead_)},
      {QStringLiteral("sessionExpired"), yesNo(sessionExpired_)},
      {QStringLiteral("saveError"), saveError_.value_or(QStringLiteral("none"))},
      {QStringLiteral("loadProblem"), loadProblem_.value_or(QStringLiteral("none"))},
      {QStringLiteral("tuned"), yesNo(tuned_)},
  };
}

// Hands a freshly taken snapshot to the storage recorder.
void Store::writeSnapshot() { services_.storage.recorder->snapshot(snapshot()); }

}  // namespace tessalo
