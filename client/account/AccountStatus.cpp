/*
 * Reads the signed-in account's address, name and devices from the server and holds the last
 * answer, a problem text, a loading flag and the time of the last good read. A generation counter
 * orders reads: each started read, each `clear` and each refresh without credentials bumps it, and
 * a finished read applies its result only if its generation is still the newest. `readGeneration_`
 * and `reading_` describe the newest read started, drive `loading` and stop a duplicate read.
 * Setters emit their signal only on a real change.
 */
#include "AccountStatus.h"

#include "foundation/ErrorText.h"
#include "foundation/LocaleText.h"
#include "navigation/SettingsPane.h"
#include "store/Store.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace tessalo {
namespace {

bool sameDevice(const AccountInfo::Device& a, const AccountInfo::Device& b) {
  return a.id == b.id && a.name == b.name && a.platform == b.platform && a.last_synced_at_ms == b.last_synced_at_ms &&
         a.this_device == b.this_device;
}

bool sameInfo(const std::optional<AccountInfo>& a, const std::optional<AccountInfo>& b) {
  // Two empty values are equal; an empty and a filled one differ.
  if (!a || !b) return a.has_value() == b.has_value();
  return a->email == b->email && a->name == b->name &&
         std::equal(a->devices.begin(), a->devices.end(), b->devices.begin(), b->devices.end(), sameDevice);
}

bool sameCredentials(const std::optional<Server::Credentials>& a, const Server::Credentials& b) {
  // Unset credentials never match, so with no read running nothing is skipped.
  return a && a->baseURL == b.baseURL && a->deviceID == b.deviceID && a->token == b.token && a->email == b.email;
}

}  // namespace

QString serviceHost(const Store* store) {
  if (!store) return WebLinks::site().host();
  return QUrl(Store::normalizedServer(store->services().serverAddress)).host();
}

QString AccountStatus::initialOf(const QString& email) {
  if (email.isEmpty()) return {};
  // Splits on graphemes so a first character made of several code units stays whole; if no
  // boundary is found, one code unit is taken.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, email);
  const qsizetype end = graphemes.toNextBoundary();
  return LocaleText::userLocale().toUpper(email.left(end > 0 ? end : 1));
}

AccountStatus::AccountStatus(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  // A missing clock falls back to the system clock, so `recent` can always be computed.
  if (!services_.nowMs) services_.nowMs = &StoreServices::systemNowMs;
}

AccountStatus& AccountStatus::shared() {
  // Created on first use and never deleted.
  static AccountStatus* status = new AccountStatus({&StoreServices::systemNowMs, &FlightRecorder::shared()});
  return *status;
}

QDateTime AccountStatus::readAtTime() const {
  return readAtMs_ ? QDateTime::fromMSecsSinceEpoch(*readAtMs_) : QDateTime();
}

QString AccountStatus::kind(const QString& platform) {
  if (platform == QLatin1String("macos")) return QStringLiteral("Mac");
  if (platform == QLatin1String("ios")) return QStringLiteral("iPhone");
  if (platform == QLatin1String("ipados")) return QStringLiteral("iPad");
  if (platform == QLatin1String("web")) return QStringLiteral("Web");
  if (platform == QLatin1String(Server::kPlatform)) return QStringLiteral("Computer");
  return QStringLiteral("Device");
}

QCoro::Task<void> AccountStatus::refresh(std::optional<Server::Credentials> credentials, bool force) {
  // No credentials: any read still running is made stale and the info and problem empty; the read
  // time is kept.
  if (!credentials) {
    ++generation_;
    setInfo(std::nullopt);
    setProblem(std::nullopt);
    co_return;
  }
  const std::optional<QString> held = info_ ? std::optional(info_->email) : std::nullopt;
  // A read time in the future counts as recent.
  const bool recent = readAtMs_ && services_.nowMs() - *readAtMs_ < freshMs;
  // Example: address a held, credentials for a, last read shorter ago than `freshMs` and no force
  // means no new read.
  if (!force && recent && held == credentials->email) co_return;
  // Only a read whose answer will still be taken stops another of the same credentials.
  if (loading_ && readGeneration_ == generation_ && sameCredentials(reading_, *credentials)) co_return;
  // Bumped before the read starts, so every earlier read becomes stale.
  const quint64 generation = ++generation_;
  auto reading = read(*credentials, generation);
  co_await reading;
}

QCoro::Task<void> AccountStatus::read(Server::Credentials credentials, quint64 generation) {
  // The object may be destroyed while the request is awaited; the guard is checked before any
  // member is touched.
  QPointer<AccountStatus> self(this);
  readGeneration_ = generation;
  reading_ = credentials;
  setLoading(true);
  std::optional<AccountInfo> received;
  std::exception_ptr failure;
  try {
    Server server(credentials);
    received = co_await server.account();
  } catch (...) {
    // The failure is only kept here and examined after the guard, so nothing runs on a destroyed
    // object.
    failure = std::current_exception();
  }
  if (!self) co_return;
  const bool current = generation == generation_;
  if (current) {
    if (received) {
      setInfo(received);
      setProblem(std::nullopt);
      setReadAt(services_.nowMs());
      record(QStringLiteral("account.read"),
             QStringLiteral("%1 device(s) on %2").arg(received->devices.size()).arg(credentials.baseURL.host()), false);
    } else {
      try {
        // Rethrown so the handlers below can tell the failure kinds apart.
        std::rethrow_exception(failure);
      } catch (const Server::Failure& error) {
        // Only a not-paired failure also drops the held account; other server failures leave the
        // last answer shown beside the problem.
        if (error.kind() == Server::Failure::Kind::notPaired) {
          setProblem(QStringLiteral("The server no longer recognizes this device. Sign in again to see the account."));
          setInfo(std::nullopt);
        } else {
          setProblem(error.description());
        }
        record(QStringLiteral("account.read-failed"), Store::plainDescription(error), true);
      } catch (const std::exception& error) {
        record(QStringLiteral("account.read-failed"), Store::plainDescription(error), true);
        setProblem(QStringLiteral("The account could not be read: ") + continuing(Store::describe(error)));
      } catch (...) {
        record(QStringLiteral("account.read-failed"), QStringLiteral("unknown"), true);
        setProblem(QStringLiteral("The account could not be read."));
      }
    }
  }
  // `loading` follows the newest read started, whether or not its answer is still wanted.
  if (generation == readGeneration_) {
    // Clearing the newest-read record turns `loading` off and lets the next refresh start a read
    // for the same credentials.
    readGeneration_ = 0;
    reading_.reset();
    setLoading(false);
  }
}

void AccountStatus::clear() {
  ++generation_;
  setInfo(std::nullopt);
  setProblem(std::nullopt);
  // Forgetting the read time makes the next refresh count as not recent.
  setReadAt(std::nullopt);
}

void AccountStatus::setInfo(std::optional<AccountInfo> info) {
  if (sameInfo(info_, info)) return;
  info_ = std::move(info);
  emit infoChanged();
}

void AccountStatus::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit loadingChanged();
}

void AccountStatus::setProblem(std::optional<QString> problem) {
  if (problem_ == problem) return;
  problem_ = std::move(problem);
  emit problemChanged();
}

void AccountStatus::setReadAt(std::optional<qint64> readAtMs) {
  if (readAtMs_ == readAtMs) return;
  readAtMs_ = readAtMs;
  emit readAtChanged();
}

void AccountStatus::record(const QString& kind, const QString& detail, bool error) {
  // Without a recorder, events are dropped.
  if (!services_.recorder) return;
  services_.recorder->record(kind, detail, error ? FlightRecorder::Level::error : FlightRecorder::Level::info);
}

}  // namespace tessalo
