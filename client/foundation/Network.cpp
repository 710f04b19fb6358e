/*
 * Runs one HTTP request as a coroutine on the main thread's shared QNetworkAccessManager and turns
 * its outcome into an HttpReply or a thrown error. exchange sets redirect and cookie attributes,
 * then sends the body in whichever form Outgoing holds. It drains readable data as it arrives,
 * into the sink or into memory, under ReplyLimits. An idle timer restarted on every progress
 * signal aborts a stalled transfer, and flags set by the timer and by drain decide which error is
 * thrown once the reply finishes. An HTTP error status is returned, not thrown.
 */
#include "Network.h"

#include "DescribedError.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace tessalo {
namespace {

// Disconnecting first stops the lambdas that capture the coroutine's locals from running after its
// frame is gone; deletion waits for the event loop.
struct DeleteLater {
  void operator()(QNetworkReply* reply) const {
    reply->disconnect();
    reply->deleteLater();
  }
};

// Errors of the connection itself, as opposed to the error Qt derives from an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error) {
  // Qt numbers connection and proxy errors below 200 and errors derived from HTTP content or
  // status from 200 up; the two protocol errors are added by name.
  const int code = static_cast<int>(error);
  return (code > 0 && code < 200) || error == QNetworkReply::ProtocolUnknownError ||
         error == QNetworkReply::ProtocolFailure;
}

QString sentence(QString text) {
  text = text.trimmed();
  if (text.isEmpty()) return QStringLiteral("The connection to the server failed.");
  // Example: Qt's "Host unreachable" becomes "Host unreachable." so every message reads as a
  // sentence.
  if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?')) text += u'.';
  return text;
}

QString describe(const QNetworkReply& reply) {
  switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("Could not connect to the server.");
    case QNetworkReply::RemoteHostClosedError:
      return QStringLiteral("The server closed the connection before answering in full.");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("The server's address could not be found.");
    case QNetworkReply::TimeoutError:
      return QStringLiteral("The request timed out.");
    case QNetworkReply::OperationCanceledError:
      return QStringLiteral("The request was cancelled.");
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("A secure connection to the server could not be made.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return QStringLiteral("The network connection is not available.");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
      return QStringLiteral("The server sent the request elsewhere, and it was not followed.");
    default:
      return sentence(reply.errorString());
  }
}

bool isSuccess(const QVariant& status) {
  // A missing status, as for a non-HTTP answer, is invalid and never counts as success.
  return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

}  // namespace

QString tooLargeAnswer() { return QStringLiteral("The server's answer was too large to read."); }

QNetworkAccessManager& sharedNetwork() {
  static QPointer<QNetworkAccessManager> manager;
  Q_ASSERT(QCoreApplication::instance() != nullptr);
  // The manager and its replies belong to the main thread; creating it on another thread would tie
  // it there.
  Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
  if (manager.isNull()) {
    // Parented to the application object, so the QPointer goes null once the application deletes
    // it and a later call makes a new one.
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // Replies are released by exchange's DeleteLater rather than by the manager.
    manager->setAutoDeleteReplies(false);
  }
  return *manager;
}

QCoro::Task<HttpReply> exchange(QNetworkRequest request, Outgoing outgoing,
                                std::chrono::milliseconds timeout, QIODevice* sink, ReplyLimits limits) {
  // A request carrying an Authorization header stays same-origin even when anyHost was asked for.
  const bool anyHost = outgoing.redirects == Redirects::anyHost && !request.hasRawHeader("Authorization");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       anyHost ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::SameOriginRedirectPolicy);
  // Manual control in both directions keeps the manager's cookie jar out of every exchange.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

  QNetworkAccessManager& manager = sharedNetwork();
  // Owned here so every exit, a throw included, disconnects and deletes the reply.
  std::unique_ptr<QNetworkReply, DeleteLater> reply;
  if (auto* bytes = std::get_if<QByteArray>(&outgoing.body)) {
    reply.reset(manager.sendCustomRequest(request, outgoing.verb, *bytes));
  } else if (auto* device = std::get_if<QIODevice*>(&outgoing.body)) {
    reply.reset(manager.sendCustomRequest(request, outgoing.verb, *device));
  } else {
    reply.reset(manager.sendCustomRequest(request, outgoing.verb));
  }

  HttpReply answer;
  qint64 sunk = 0;
  std::optional<QString> sinkFailure;
  bool timedOut = false;
  bool tooLarge = false;

  QTimer idle;
  idle.setSingleShot(true);
  idle.setInterval(timeout);
  // With the reply as context object, the abort cannot run once the reply is destroyed.
  QObject::connect(&idle, &QTimer::timeout, reply.get(), [&] {
    timedOut = true;
    reply->abort();
  });
  // Restarting on any upload or download progress makes the timeout an idle limit, not a total
  // one.
  const auto stillMoving = [&] { idle.start(); };
  QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &idle, stillMoving);
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &idle, stillMoving);

  const auto drain = [&] {
    // An aborted reply is closed, so later readyRead signals and the final drain read nothing
    // more.
    if (!reply->isOpen()) return;  // aborted
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    // Only a 2xx body goes to the sink; an error page stays in memory for the caller to read.
    if (sink != nullptr && isSuccess(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute))) {
      sunk += chunk.size();
      // Counted before writing, so the sink never receives more than toSink bytes.
      if (sunk > limits.toSink) {
        tooLarge = true;
        reply->abort();
      } else if (sink->write(chunk) != chunk.size()) {
        sinkFailure = sink->errorString();
        reply->abort();
      }
    } else if (answer.body.size() + chunk.size() > limits.inMemory) {
      tooLarge = true;
      reply->abort();
    } else {
      answer.body += chunk;
    }
  };
  QObject::connect(reply.get(), &QIODevice::readyRead, &idle, drain);
  idle.start();

  // Resumes once the reply has finished.
  co_await reply.get();
  idle.stop();
  // Picks up bytes that arrived after the last readyRead; skipped when drain has already aborted.
  if (!sinkFailure && !tooLarge) drain();

  // Order matters: an abort from drain or the timer also leaves a reply error, so these causes are
  // reported before the generic transport description.
  if (sinkFailure) {
    throw FileError(QStringLiteral("The download could not be saved on this device (%1).")
                        .arg(*sinkFailure));
  }
  if (tooLarge) throw NetworkError(tooLargeAnswer());
  // An idle abort shows up as OperationCanceledError, so it is caught here before describe would
  // call it cancelled.
  if (timedOut) throw NetworkError(QStringLiteral("The request timed out."));

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Non-transport errors such as a 404 fall through: the status and body are returned for the
  // caller to judge.
  if (isTransportError(reply->error())) throw NetworkError(describe(*reply));
  if (status.isValid()) answer.status = status.toInt();
  co_return answer;
}

}  // namespace tessalo
