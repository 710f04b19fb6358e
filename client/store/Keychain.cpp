/*
 * Keeps credentials in a keyring through a small abstract interface and one Secret Service
 * implementation. `Keychain` turns a subclass's synchronous `store` into a status, records nonzero
 * statuses, and encodes and decodes credentials as JSON. It also picks the service name once per
 * process. `SecretServiceKeychain` sends every keyring call through a single process-wide
 * `KeyringThread`, whose `KeyringWorker` runs the calls one at a time with a time limit and
 * answers through a `QFuture`. The keychain caches each account's last answer in `known_` and
 * counts its own changes in `changes_`, so a background read that started before a change is not
 * applied over it. It uses `life_` so that coroutines resuming after the keychain is gone do
 * nothing.
 */
#include "Keychain.h"

#include "foundation/FlightRecorder.h"
#include "foundation/LastingThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <QCoro/QCoroFuture>

#include <qt6keychain/keychain.h>

#include <deque>
#include <memory>
#include <utility>

namespace tessalo {

Keychain::Keychain(FlightRecorder& recorder) : recorder_(recorder) {}

// The subclass decides when a failure becomes visible. `SecretServiceKeychain::store` always
// answers 0, so its keyring failures are recorded later by `noteWrite` instead of here.
int Keychain::write(const QByteArray& data, const QString& account) {
  const int status = store(data, account);
  if (status != 0) recordWriteFailure(account, status);
  return status;
}

void Keychain::recordWriteFailure(const QString& account, int status) const {
  recorder_.record(QStringLiteral("keychain"),
                   QStringLiteral("keychain write for %1 failed: %2").arg(account).arg(status),
                   FlightRecorder::Level::error);
}

// The base keychain answers at once, so there is nothing to read ahead.
QCoro::Task<void> Keychain::prime(QStringList) { co_return; }

QString Keychain::trouble(const QString&) const { return {}; }

// Runs the synchronous `write` and hands back its status, so callers can use the awaited form with
// any keychain.
QCoro::Task<int> Keychain::writeAnswered(QByteArray data, QString account) { co_return write(data, account); }

// Missing bytes and bytes that fail to decode both come out as no credentials, so a damaged item
// reads as signed out.
std::optional<wire::Credentials> Keychain::credentials(const QString& account) {
  const auto bytes = read(account);
  if (!bytes) return std::nullopt;
  try {
    return json::decode<wire::Credentials>(*bytes);
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

int Keychain::writeCredentials(const wire::Credentials& credentials, const QString& account) {
  return write(json::encode(credentials), account);
}

// Checked by suffix, in this order. For example, "x.dev" maps to the development service,
// "x.updatetest" to the update-test service, and anything else, including an empty identity, to
// the released service.
QString Keychain::serviceFor(const QString& identity) {
  if (identity.endsWith(QLatin1String(".dev"))) return QStringLiteral("app.tessalo.credentials.dev");
  if (identity.endsWith(QLatin1String(".updatetest"))) return QStringLiteral("app.tessalo.credentials.updatetest");
  return QStringLiteral("app.tessalo.credentials");
}

// Computed on the first call and kept for the process. If no `QCoreApplication` exists at that
// moment, the identity is empty and the released service sticks.
const QString& Keychain::service() {
  static const QString service = [] {
    // The identity lives on the GUI application; this library sees it only as a property.
    QString identity;
    if (const QCoreApplication* application = QCoreApplication::instance()) {
      identity = application->property("desktopFileName").toString();
    }
    return serviceFor(identity);
  }();
  return service;
}

using Answer = SecretServiceKeychain::Answer;

namespace {

// Casts from `SecretServiceKeychain::call`'s int operation land here, so the int values must match
// this order.
enum class Operation { read, write, remove };

// One queued keyring request. The promise is shared so that the worker can settle it on its own
// thread while the caller holds the future.
struct Call {
  Operation operation = Operation::read;
  QString service;
  std::chrono::milliseconds limit{0};
  QString account;
  QByteArray data;
  std::shared_ptr<QPromise<Answer>> promise;
};

// False when there is no application object, so code running before or after the application is
// not counted as blocking the main thread.
bool onMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

// Lives on the keyring thread and takes the calls one at a time. A call the keyring has not
// answered within the limit ends as unanswered and the next one starts; the job is left to end
// (and delete itself) whenever the keyring gets to it.
class KeyringWorker : public QObject {
 public:
  void take(Call call) {
    waiting_.push_back(std::move(call));
    next();
  }

 private:
  // `busy_` keeps a single job in flight. The finish handler and the timer share `settled`, so
  // only the first of them counts. For example, if the limit passes first, `Answer{}` (kind
  // unanswered) settles the promise, and a later `finished` from that job is ignored. Settling
  // clears `busy_` and starts the next waiting call.
  void next() {
    if (busy_ || waiting_.empty()) return;
    busy_ = true;
    Call call = std::move(waiting_.front());
    waiting_.pop_front();
    auto settled = std::make_shared<bool>(false);
    auto settle = [this, settled, promise = call.promise](Answer answer) {
      if (*settled) return;
      *settled = true;
      promise->addResult(std::move(answer));
      promise->finish();
      busy_ = false;
      next();
    };
    QKeychain::Job* job = nullptr;
    switch (call.operation) {
      case Operation::read: {
        auto* read = new QKeychain::ReadPasswordJob(call.service);
        job = read;
        break;
      }
      case Operation::write: {
        auto* write = new QKeychain::WritePasswordJob(call.service);
        write->setBinaryData(call.data);
        job = write;
        break;
      }
      case Operation::remove: job = new QKeychain::DeletePasswordJob(call.service); break;
    }
    // The account is the item's key within the service, and the job deletes itself once it
    // finishes, including after its call was already settled by the timer.
    job->setKey(call.account);
    job->setAutoDelete(true);
    // No plaintext fallback: without a keyring the job fails instead of writing elsewhere.
    job->setInsecureFallback(false);
    const Operation operation = call.operation;
    connect(job, &QKeychain::Job::finished, this, [settle, operation](QKeychain::Job* done) {
      Answer answer;
      switch (done->error()) {
        case QKeychain::NoError:
          answer.kind = Answer::Kind::found;
          // Only a read carries bytes. When the operation is `read`, this job was created as a
          // `ReadPasswordJob`.
          if (operation == Operation::read) answer.data = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
          break;
        // A missing item is a definite answer (`absent`), not a failure, so `answered` treats it
        // like `found`.
        case QKeychain::EntryNotFound: answer.kind = Answer::Kind::absent; break;
        default:
          answer.kind = Answer::Kind::failed;
          answer.status = static_cast<int>(done->error());
          answer.reason = done->errorString();
          break;
      }
      settle(std::move(answer));
    });
    // The timer's context is the worker, so the timeout runs on the keyring thread, on the same
    // thread as the finish handler that shares `settled`.
    QTimer::singleShot(call.limit, this, [settle] { settle(Answer{}); });
    job->start();
  }

  std::deque<Call> waiting_;
  bool busy_ = false;
};

}  // namespace

// One thread for every keychain of the process: the keyring library queues its jobs on the thread
// where it was first used, so that thread must stay.
class KeyringThread {
 public:
  // Created on first use and not deleted by this code, so the one thread and its worker stay for
  // the rest of the process.
  static KeyringThread& shared() {
    static KeyringThread* thread = new KeyringThread;
    return *thread;
  }

  // The promise is started before its future is handed out. The call is queued to the worker's
  // thread, so `take` and `next` only run there, and calls queued from one thread reach the worker
  // in the order they were made.
  QFuture<Answer> call(Operation operation, const QString& service, std::chrono::milliseconds limit,
                       const QString& account, const QByteArray& data = {}) {
    Call call{operation, service, limit, account, data, std::make_shared<QPromise<Answer>>()};
    call.promise->start();
    QFuture<Answer> future = call.promise->future();
    KeyringWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, call = std::move(call)]() mutable { worker->take(std::move(call)); },
                              Qt::QueuedConnection);
    return future;
  }

 private:
  KeyringThread() : worker_(new KeyringWorker) { thread_.adopt(worker_); }

  LastingThread thread_{QStringLiteral("keyring")};
  KeyringWorker* worker_;
};

namespace {

// A future that ended without a result turns into a default `Answer`, whose kind is `unanswered`.
Answer answerOf(QFuture<Answer>& future) {
  return future.resultCount() > 0 ? future.result() : Answer{};
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain(FlightRecorder& recorder, QString service,
                                             std::chrono::milliseconds limit)
    : Keychain(recorder), service_(std::move(service)), limit_(limit) {}

// The changes made reach the keyring before the keychain goes: a sign-out just before quitting
// still deletes the sign-in. A keyring that keeps them waiting is not waited out.
SecretServiceKeychain::~SecretServiceKeychain() {
  // Polls every 10 ms for at most `finishLimitMs` (5000 ms). Only the last change is awaited; the
  // worker runs changes in order.
  QElapsedTimer waited;
  waited.start();
  while (!lastChange_.isFinished() && waited.elapsed() < finishLimitMs) QThread::msleep(10);
}

// `lastChange_` keeps only the most recent write or remove. Because the worker runs calls in
// order, that one finishing implies the earlier ones have finished.
QFuture<Answer> SecretServiceKeychain::call(int operation, const QString& account, const QByteArray& data) {
  QFuture<Answer> future =
      KeyringThread::shared().call(static_cast<Operation>(operation), service_, limit_, account, data);
  // Only changes are waited for at the end: a read nobody will use does not hold up quitting.
  if (static_cast<Operation>(operation) != Operation::read) lastChange_ = future;
  return future;
}

// Failed and unanswered reads are cached too. A later `read` of the account then finds nothing
// without asking the keyring again, while `answered` and `trouble` can still say why.
void SecretServiceKeychain::remember(const QString& account, const Answer& answer) {
  known_[account] = answer;
  switch (answer.kind) {
    case Answer::Kind::found:
    case Answer::Kind::absent: break;
    case Answer::Kind::failed:
      recorder().record(QStringLiteral("keychain.read-failed"),
                        QStringLiteral("keychain read of %1 failed: %2 (%3)").arg(account, answer.reason).arg(answer.status),
                        FlightRecorder::Level::error);
      break;
    case Answer::Kind::unanswered:
      recorder().record(QStringLiteral("keychain.no-answer"),
                        QStringLiteral("keychain read of %1: no answer within %2 ms").arg(account).arg(limit_.count()),
                        FlightRecorder::Level::error);
      break;
  }
}

// All reads are queued before any is awaited, so they run back to back on the worker. For example,
// if `changes_["current"]` is 0 when priming starts and a `store` raises it to 1 before the answer
// arrives, the answer is dropped and the stored value stays.
QCoro::Task<void> SecretServiceKeychain::prime(QStringList accounts) {
  std::vector<std::pair<QString, QFuture<Answer>>> reads;
  std::map<QString, int> changesAtStart;
  for (const QString& account : accounts) {
    changesAtStart[account] = changes_[account];
    reads.emplace_back(account, call(static_cast<int>(Operation::read), account));
  }
  const std::weak_ptr<int> life = life_;
  for (auto& [account, future] : reads) {
    co_await future;
    // The keychain was destroyed while this coroutine waited; none of its members may be touched.
    if (life.expired()) co_return;
    // Written or removed meanwhile: this process's own change is newer than what was read.
    if (changes_[account] != changesAtStart[account]) continue;
    remember(account, answerOf(future));
  }
}

// Answers from the cache when it can. Otherwise it blocks on the future (not on an event loop),
// caches the answer, and looks it up again. The entry then always exists. Only a `found` answer
// yields bytes.
std::optional<QByteArray> SecretServiceKeychain::read(const QString& account) {
  auto known = known_.find(account);
  if (known == known_.end()) {
    if (onMainThread()) {
      ++mainThreadWaits_;
      recorder().record(QStringLiteral("keychain.blocked"),
                        QStringLiteral("the main thread waited for the keyring to read %1").arg(account),
                        FlightRecorder::Level::error);
    }
    QFuture<Answer> future = call(static_cast<int>(Operation::read), account);
    future.waitForFinished();
    remember(account, answerOf(future));
    known = known_.find(account);
  }
  if (known->second.kind != Answer::Kind::found) return std::nullopt;
  return known->second.data;
}

// An account not read yet has not been answered either: a sign-out while start-up still waits
// for the keyring leaves the sign-in alone.
bool SecretServiceKeychain::answered(const QString& account) const {
  // Only a definite answer counts. Failed, unanswered and never-read accounts all give false.
  const auto known = known_.find(account);
  return known != known_.end() && (known->second.kind == Answer::Kind::found || known->second.kind == Answer::Kind::absent);
}

// The message speaks in whole seconds. For example, a 20000 ms limit reads as 20, and 1500 ms
// reads as 1. Failures other than access denial give an empty string.
QString SecretServiceKeychain::trouble(const QString& account) const {
  const auto known = known_.find(account);
  if (known == known_.end()) return {};
  const Answer& answer = known->second;
  if (answer.kind == Answer::Kind::unanswered) {
    return QStringLiteral("The keyring did not answer within %1 seconds.").arg(limit_.count() / 1000);
  }
  if (answer.kind == Answer::Kind::failed &&
      (answer.status == QKeychain::AccessDenied || answer.status == QKeychain::AccessDeniedByUser)) {
    return QStringLiteral("The keyring refused access (%1).").arg(answer.reason);
  }
  return {};
}

namespace {

// Maps an answer to the status scale of `write`: 0 for found or absent, the keyring's own code for
// a failure, and `OtherError` when there was no answer in time.
int statusOf(const Answer& answer) {
  switch (answer.kind) {
    case Answer::Kind::found:
    case Answer::Kind::absent: return 0;
    case Answer::Kind::failed: return answer.status;
    case Answer::Kind::unanswered: return static_cast<int>(QKeychain::OtherError);
  }
  return static_cast<int>(QKeychain::OtherError);
}

}  // namespace

// The change is counted and cached before the call, so `read` returns the new bytes at once and
// any `prime` read already under way is discarded.
int SecretServiceKeychain::store(const QByteArray& data, const QString& account) {
  ++changes_[account];
  known_[account] = Answer{Answer::Kind::found, data, 0, {}};
  noteWrite(call(static_cast<int>(Operation::write), account, data), account);
  return 0;
}

// Reports only a failed background write. The weak pointer stops it from recording through a
// keychain that is already gone.
QCoro::Task<void> SecretServiceKeychain::noteWrite(QFuture<Answer> future, QString account) {
  const std::weak_ptr<int> life = life_;
  co_await future;
  if (life.expired()) co_return;
  const int status = statusOf(answerOf(future));
  if (status != 0) recordWriteFailure(account, status);
}

// The change is counted before the call, so concurrent prime reads are ignored. The cache is
// updated only when the keyring accepts the write; on failure the earlier cached answer stays.
QCoro::Task<int> SecretServiceKeychain::writeAnswered(QByteArray data, QString account) {
  ++changes_[account];
  const std::weak_ptr<int> life = life_;
  QFuture<Answer> future = call(static_cast<int>(Operation::write), account, data);
  co_await future;
  const int status = statusOf(answerOf(future));
  if (life.expired()) co_return status;
  if (status == 0) {
    known_[account] = Answer{Answer::Kind::found, data, 0, {}};
  } else {
    recordWriteFailure(account, status);
  }
  co_return status;
}

// Cached as absent at once. The returned future is dropped here, but `call` keeps it as
// `lastChange_`, so the destructor still waits for it.
void SecretServiceKeychain::remove(const QString& account) {
  ++changes_[account];
  known_[account] = Answer{Answer::Kind::absent, {}, 0, {}};
  (void)call(static_cast<int>(Operation::remove), account);
}

}  // namespace tessalo
