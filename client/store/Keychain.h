// The credentials of the signed-in computer, kept in the user's keyring (never in a file): items
// of one service under the accounts "current" and "pending-revocation". `Keychain` is the small
// interface the store uses; `SecretServiceKeychain` keeps the items in the Secret Service. There
// is no plaintext fallback: without a keyring, writes fail and reads find nothing.
// Calls are synchronous and belong on the main thread.
#pragma once

#include "records/ServerRecords.h"

#include <QByteArray>
#include <QString>

#include <chrono>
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

 private:
  FlightRecorder& recorder_;
};

class SecretServiceKeychain final : public Keychain {
 public:
  // How long to wait for the keyring to answer before treating the call as failed.
  static constexpr std::chrono::seconds answerLimit{30};

  explicit SecretServiceKeychain(FlightRecorder& recorder, QString service = Keychain::service());

  std::optional<QByteArray> read(const QString& account) override;
  void remove(const QString& account) override;

 protected:
  int store(const QByteArray& data, const QString& account) override;

 private:
  QString service_;
};

}  // namespace tessalo
