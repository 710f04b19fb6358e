#include "Keychain.h"

#include "foundation/FlightRecorder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <qt6keychain/keychain.h>

#include <memory>
#include <type_traits>

namespace tessalo {

Keychain::Keychain(FlightRecorder& recorder) : recorder_(recorder) {}

int Keychain::write(const QByteArray& data, const QString& account) {
  const int status = store(data, account);
  if (status != 0) {
    recorder_.record(QStringLiteral("keychain"),
                     QStringLiteral("keychain write for %1 failed: %2").arg(account).arg(status),
                     FlightRecorder::Level::error);
  }
  return status;
}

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

QString Keychain::serviceFor(const QString& identity) {
  if (identity.endsWith(QLatin1String(".dev"))) return QStringLiteral("app.tessalo.credentials.dev");
  if (identity.endsWith(QLatin1String(".updatetest"))) return QStringLiteral("app.tessalo.credentials.updatetest");
  return QStringLiteral("app.tessalo.credentials");
}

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

namespace {

struct Outcome {
  bool finished = false;
  QKeychain::Error error = QKeychain::NoError;
  QByteArray data;
};

// Runs one keyring job to its end on a local event loop. A job still running after the answer
// limit is left to finish (and delete itself) on its own; the call counts as failed.
template <class Job>
Outcome run(Job* job, std::chrono::seconds limit) {
  auto outcome = std::make_shared<Outcome>();
  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job* done) {
    outcome->finished = true;
    outcome->error = done->error();
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
      if (done->error() == QKeychain::NoError) outcome->data = static_cast<Job*>(done)->binaryData();
    }
    if (waiting) waiting->quit();
  });
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  job->start();
  if (!outcome->finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!outcome->finished) outcome->error = QKeychain::OtherError;
  return std::move(*outcome);
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain(FlightRecorder& recorder, QString service)
    : Keychain(recorder), service_(std::move(service)) {}

std::optional<QByteArray> SecretServiceKeychain::read(const QString& account) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(account);
  Outcome outcome = run(job, answerLimit);
  if (outcome.error != QKeychain::NoError) return std::nullopt;
  return outcome.data;
}

int SecretServiceKeychain::store(const QByteArray& data, const QString& account) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(account);
  job->setBinaryData(data);
  return static_cast<int>(run(job, answerLimit).error);
}

void SecretServiceKeychain::remove(const QString& account) {
  auto* job = new QKeychain::DeletePasswordJob(service_);
  job->setKey(account);
  run(job, answerLimit);
}

}  // namespace tessalo
