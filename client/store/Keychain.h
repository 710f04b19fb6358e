// The credentials of the signed-in computer, kept in the user's keyring (never in a file): items
// of one service under the accounts "current" and "pending-revocation". `Keychain` is the small
// interface the store uses; `SecretServiceKeychain` keeps the items in the Secret Service. There
// is no plaintext fallback: without a keyring, writes fail and reads find nothing.
// The calls answer at once on the main thread. A keyring can keep its caller waiting for as long
// as an unlock prompt stays open, so a keychain that talks to one reads its accounts ahead, off the
// main thread (`prime`), and answers reads from that; writes are remembered at once and reach the
// keyring behind them, except a sign-in's, which waits for the keyring's word without blocking.
#pragma once

#include "records/ServerRecords.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace tessalo {

class FlightRecorder;

class Keychain {
 public:
  static constexpr const char* currentAccount = "current";
  static constexpr const char* pendingRevocationAccount = "pending-revocation";

  // The recorder notes failed writes; it must outlive the keychain.
  explicit Keychain(FlightRecorder& recorder);
  virtual ~Keychain() = default;

  // The item's bytes; absent when there is none or the keyring cannot be read.
  virtual std::optional<QByteArray> read(const QString& account) = 0;
  // Stores the bytes, replacing any earlier value. Answers 0 on success, else the keyring's
  // status, which is also recorded under "keychain".
  int write(const QByteArray& data, const QString& account);
  // Removes the item; a missing item is not an error, and failures are not reported.
  virtual void remove(const QString& account) = 0;

  // Reads the accounts from the keyring without holding up the caller, so that the synchronous
  // calls then answer at once. A keychain that always answers at once has nothing to do.
  virtual QCoro::Task<void> prime(QStringList accounts);
  // Whether the synchronous calls answer without waiting on a keyring (for the accounts primed).
  virtual bool answersAtOnce() const { return true; }
  // Whether the keyring answered the last read of the account: false when it did not answer in
  // time, failed or has not been asked yet, so that finding nothing does not mean there is nothing.
  virtual bool answered(const QString&) const { return true; }
  // Why the last read of the account found nothing although the keyring may well hold the item (it
  // did not answer in time, or refused access): a sentence naming the keyring; empty otherwise. A
  // computer without any keyring is not told so at every start.
  virtual QString trouble(const QString& account) const;
  // As `write`, waiting for the keyring's own answer without holding up the caller.
  virtual QCoro::Task<int> writeAnswered(QByteArray data, QString account);

  // The credentials kept under the account: absent when there is no item or its bytes are not
  // credentials (damaged data reads as signed out, not as an error).
  std::optional<wire::Credentials> credentials(const QString& account);
  std::optional<wire::Credentials> current() { return credentials(QLatin1String(currentAccount)); }
  std::optional<wire::Credentials> pendingRevocation() {
    return credentials(QLatin1String(pendingRevocationAccount));
  }
  // Stores the credentials as JSON under the account; the status is as for `write`.
  int writeCredentials(const wire::Credentials& credentials, const QString& account);

  // The service name for an application identity: development and update-test builds keep
  // credentials apart from the released application's.
  static QString serviceFor(const QString& identity);
  // The service of this process, from its desktop file name; decided once.
  static const QString& service();

 protected:
  virtual int store(const QByteArray& data, const QString& account) = 0;
  FlightRecorder& recorder() const { return recorder_; }
  void recordWriteFailure(const QString& account, int status) const;

 private:
  FlightRecorder& recorder_;
};

// The Secret Service keyring, reached through one worker thread with its own event loop, shared by
// every keychain of the process: the calls go to the keyring one at a time in the order they were made, so a write and a later delete of
// the same item reach it in that order, and none of them waits on the main thread.
class SecretServiceKeychain final : public Keychain {
 public:
  // How long to wait for the keyring to answer before treating the call as failed. Below the
  // session bus's own 25 s limit, so a keyring that never answers is told apart from one that fails.
  static constexpr std::chrono::seconds answerLimit{20};

  explicit SecretServiceKeychain(FlightRecorder& recorder, QString service = Keychain::service(),
                                 std::chrono::milliseconds limit = answerLimit);
  ~SecretServiceKeychain() override;

  // An account not primed is read here, blocking the caller (never on a local event loop); that
  // is a fault on the main thread and is counted and recorded as "keychain.blocked".
  std::optional<QByteArray> read(const QString& account) override;
  // Forgets the item at once; the keyring hears of it in the background.
  void remove(const QString& account) override;

  QCoro::Task<void> prime(QStringList accounts) override;
  bool answersAtOnce() const override { return false; }
  bool answered(const QString& account) const override;
  QString trouble(const QString& account) const override;
  QCoro::Task<int> writeAnswered(QByteArray data, QString account) override;

  // How many calls held up the main thread while they waited for the keyring.
  int mainThreadWaits() const { return mainThreadWaits_; }

  // What one call to the keyring came to.
  struct Answer {
    enum class Kind { found, absent, failed, unanswered } kind = Kind::unanswered;
    QByteArray data;
    int status = 0;        // the keyring's error for a failed call
    QString reason;        // its description
  };

 protected:
  // Remembers the bytes at once and hands them to the keyring in the background; answers 0. A
  // failure the keyring reports later is recorded under "keychain".
  int store(const QByteArray& data, const QString& account) override;

 private:
  void remember(const QString& account, const Answer& answer);
  QCoro::Task<void> noteWrite(QFuture<Answer> future, QString account);
  // Hands one call to the keyring thread; the operation is the thread's own enumeration.
  QFuture<Answer> call(int operation, const QString& account, const QByteArray& data = {});
  static constexpr int finishLimitMs = 5000;

  QString service_;
  std::chrono::milliseconds limit_;
  QFuture<Answer> lastChange_;
  std::map<QString, Answer> known_;
  // Changes this process made to each account, so a read that was under way then is not taken
  // over them.
  std::map<QString, int> changes_;
  int mainThreadWaits_ = 0;
  // Held by this keychain alone: the answers that come back after it has gone find it expired.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace tessalo
