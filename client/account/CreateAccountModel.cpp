/*
 * Runs the account-creation sheet. Opening the sheet fetches a sign-up start from the service. An
 * attempt spends that start, waits out the service's wait plus 0.3 seconds on a process-wide
 * monotonic clock, then sends the creation through the store's sign-in with the start's token. The
 * counter fetches_ lets only the newest fetch land, while running_ and waiting_ turn repeated
 * presses into no-ops during an attempt. When a request leaves the store unpaired and the sheet is
 * still open, a fresh start is fetched.
 */
#include "CreateAccountModel.h"

#include "account/AccountStatus.h"

#include <QElapsedTimer>
#include <QTextBoundaryFinder>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>

namespace tessalo {
namespace {

// Milliseconds since the first call; the static timer starts once, so every reading shares one
// origin.
qint64 processMonotonicMs() {
  static QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return timer.elapsed();
}

}  // namespace

CreateAccountModel::CreateAccountModel(QObject* parent) : AccountFormModel(parent), monotonicMs(&processMonotonicMs) {}

// Counts grapheme boundaries after the start, so an e with a combining accent counts as one
// character and an empty text as zero.
qsizetype CreateAccountModel::characters(const QString& text) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (graphemes.toNextBoundary() > 0) ++count;
  return count;
}

double CreateAccountModel::delaySeconds(double wait, double elapsedSeconds) {
  // Example: a wait of 2 s with 0.5 s elapsed gives 2 + 0.3 − 0.5 = 1.8 s; with 3 s elapsed it
  // gives −0.7, so 0.
  const double delay = wait + 0.3 - elapsedSeconds;
  return std::isfinite(delay) && delay > 0 ? delay : 0;
}

bool CreateAccountModel::canSubmit() const {
  if (!store_ || store_->signingIn()) return false;
  // While its wait runs, the attempt in hand still answers the button.
  if (!start_ && !waiting_) return false;
  return !email_.isEmpty() && characters(password_) >= shortestPassword;
}

QString CreateAccountModel::buttonTitle() const {
  return busy() ? QStringLiteral("Creating Account\u2026") : QStringLiteral("Create Account");
}

QString CreateAccountModel::error() const {
  const QString stored = AccountFormModel::error();
  return stored.isEmpty() ? startError_.value_or(QString()) : stored;
}

QString CreateAccountModel::siteNote() const {
  const QString site = serviceHost(store_);
  return QStringLiteral("By creating an account you agree to the terms and the privacy policy at ") + site +
         QStringLiteral(".");
}

void CreateAccountModel::open() {
  AccountFormModel::open();
  fetchStart();
}

void CreateAccountModel::close() {
  waiting_ = false;
  AccountFormModel::close();
  emit changed();
}

QCoro::Task<void> CreateAccountModel::fetchStart() {
  QPointer<CreateAccountModel> self(this);
  const QUrl base(Store::normalizedServer(host()), QUrl::StrictMode);
  if (const auto refusal = Store::refusedAddress(base)) {
    startError_ = refusal;
    emit changed();
    co_return;
  }
  // The number taken before the await is compared afterwards; any fetch started meanwhile makes
  // this one's reply stale.
  const quint64 fetch = ++fetches_;
  fetching_ = true;
  emit changed();
  std::optional<Server::SignUpStart> answer;
  std::optional<QString> failure;
  try {
    auto asking = Server::signUpStart(base);
    answer = co_await asking;
  } catch (const std::exception& error) {
    failure = Store::describe(error);
  }
  // An older fetch, or one for a sheet that has gone, changes nothing.
  if (!self || fetch != fetches_) co_return;
  fetching_ = false;
  if (answer) {
    start_ = Start{answer->start_token, monotonicMs(), answer->min_seconds};
    startError_.reset();
  } else {
    startError_ = failure;
  }
  emit changed();
}

void CreateAccountModel::attempt() {
  if (!store_ || store_->signingIn() || closed()) return;
  if (waiting_ || running_) return;
  if (!start_ || email_.isEmpty() || characters(password_) < shortestPassword) return;
  Start start = *start_;
  // The start is spent here, so after a failure the button stays off until the next fetched start
  // arrives.
  start_.reset();
  lastDelay = delaySeconds(start.wait, double(monotonicMs() - start.atMs) / 1000.0);
  run(std::move(start));
}

QCoro::Task<void> CreateAccountModel::run(Start start) {
  QPointer<CreateAccountModel> self(this);
  running_ = true;
  if (lastDelay > 0) {
    waiting_ = true;
    emit changed();
    // Rounded up to whole milliseconds, so 1.8004 s sleeps 1801 ms.
    const auto pause = std::chrono::milliseconds(qint64(std::ceil(lastDelay * 1000)));
    auto sleeping = QCoro::sleepFor(pause);
    co_await sleeping;
    if (!self) co_return;
    waiting_ = false;
  }
  // Closing the sheet during the wait ends the attempt here, before anything is sent.
  if (closed() || !store_) {
    running_ = false;
    co_return;
  }
  watchForSuccess();
  QPointer<Store> store(store_);
  const QString server = host();
  const QString email = email_;
  const QString password = password_;
  auto creating = store->signIn(server, email, password, start.token);
  co_await creating;
  if (!self) co_return;
  running_ = false;
  // With the store gone or not paired after the request, the watch for success ends.
  if (!store || store->mode() != Store::Mode::paired) stopWatching();
  emit changed();
  if (store && store->mode() != Store::Mode::paired && !closed()) {
    auto fetching = fetchStart();
    co_await fetching;
  }
}

}  // namespace tessalo
