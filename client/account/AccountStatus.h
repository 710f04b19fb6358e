// What the service says about the signed-in account: its record with the devices signed in to it,
// whether a read runs, why the last one failed and when the last one succeeded. Each read asks a
// client of its own, so it never disturbs the store's. Main thread only.
//
// Every clear, every refresh without credentials and every read started takes a new generation;
// a reply of an older generation changes nothing, so a late answer for an account signed out of
// meanwhile never comes back.
#pragma once

#include "foundation/FlightRecorder.h"
#include "service/Server.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tessalo {

class Store;

// The service's address as the account screens' texts name it: the host of the store's service
// address, without scheme or port; the site's host without a store.
QString serviceHost(const Store* store);

class AccountStatus : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
  Q_PROPERTY(QDateTime readAt READ readAtTime NOTIFY readAtChanged)

 public:
  struct Services {
    std::function<qint64()> nowMs;  // wall clock, milliseconds since 1970
    FlightRecorder* recorder = nullptr;
  };

  explicit AccountStatus(Services services, QObject* parent = nullptr);
  // The application's one model, on the system clock and the application's recorder.
  static AccountStatus& shared();

  const std::optional<AccountInfo>& info() const { return info_; }
  bool loading() const { return loading_; }
  const std::optional<QString>& problem() const { return problem_; }
  QString problemText() const { return problem_.value_or(QString()); }
  const std::optional<qint64>& readAt() const { return readAtMs_; }
  QDateTime readAtTime() const;

  // Reads the account unless a recent read of the same address makes it needless or the same
  // credentials are being read already. Never throws: failures land in `problem`.
  QCoro::Task<void> refresh(std::optional<Server::Credentials> credentials, bool force);
  // Forgets the record, the problem and the time of the last read; a read under way is dropped.
  Q_INVOKABLE void clear();

  // The device's kind for display, from its platform word.
  static QString kind(const QString& platform);
  // The account's initial: the first grapheme of the e-mail, upper-cased.
  static QString initialOf(const QString& email);

  static constexpr qint64 freshMs = 5000;

 signals:
  void infoChanged();
  void loadingChanged();
  void problemChanged();
  void readAtChanged();

 private:
  QCoro::Task<void> read(Server::Credentials credentials, quint64 generation);
  void setInfo(std::optional<AccountInfo> info);
  void setLoading(bool loading);
  void setProblem(std::optional<QString> problem);
  void setReadAt(std::optional<qint64> readAtMs);
  void record(const QString& kind, const QString& detail, bool error);

  Services services_;
  std::optional<AccountInfo> info_;
  bool loading_ = false;
  std::optional<QString> problem_;
  std::optional<qint64> readAtMs_;
  quint64 generation_ = 0;
  quint64 readGeneration_ = 0;  // of the read under way, 0 for none
  std::optional<Server::Credentials> reading_;
};

}  // namespace tessalo
