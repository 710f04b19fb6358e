/*
 * A launch first tries to connect to the socket. On success it sends its message as one line and
 * reads one line back; otherwise it tries to listen and becomes the first instance. The listening
 * side takes each pending connection, gives it a single-shot deadline, reads one newline-ended
 * line, passes it to receive, and answers ok or refused before disconnecting. Replies are matched
 * byte for byte.
 */
#include "SingleInstance.h"

#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace tessalo {
namespace {

constexpr int connectTimeoutMs = 1000;
const QByteArray okReply = QByteArrayLiteral("ok\n");
const QByteArray refusedReply = QByteArrayLiteral("refused\n");

SingleInstance::Outcome readReply(QLocalSocket& socket) {
  QByteArray reply;
  // Reads until a newline arrives or 64 bytes pile up, waiting up to twice the listener's read
  // timeout each time; a reply cut short, or anything other than the two exact lines, counts as
  // unanswered.
  while (!reply.contains('\n') && reply.size() < 64) {
    if (!socket.waitForReadyRead(SingleInstance::readTimeoutMs * 2)) break;
    reply += socket.readAll();
  }
  if (reply == okReply) return SingleInstance::Outcome::handedOver;
  if (reply == refusedReply) return SingleInstance::Outcome::refused;
  return SingleInstance::Outcome::unanswered;
}

}  // namespace

QString SingleInstance::socketPath(const QString& id) {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' + id + QStringLiteral(".socket");
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent) : QObject(parent), path_(std::move(socketPath)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) accept(socket);
  });
}

SingleInstance::Outcome SingleInstance::claim(const QString& message) {
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (socket.waitForConnected(connectTimeoutMs)) {
    const QByteArray line = message.toUtf8() + '\n';
    // The limit counts the newline: a 4096-byte message becomes 4097 bytes and is refused without
    // being sent.
    if (line.size() > messageLimit) return Outcome::refused;
    socket.write(line);
    socket.waitForBytesWritten(connectTimeoutMs);
    return readReply(socket);
  }
  if (listen()) return Outcome::first;
  // Another launch may have started listening between our attempt and ours to listen.
  socket.connectToServer(path_);
  if (!socket.waitForConnected(connectTimeoutMs)) return Outcome::first;
  socket.write(message.toUtf8() + '\n');
  socket.waitForBytesWritten(connectTimeoutMs);
  return readReply(socket);
}

bool SingleInstance::listen() {
  if (server_.listen(path_)) return true;
  // Nobody answered on the socket: it is left over from an instance that ended without closing it.
  if (server_.serverError() == QAbstractSocket::AddressInUseError) {
    QLocalSocket probe;
    probe.connectToServer(path_);
    // A socket that still answers belongs to a live instance, so it is left in place.
    if (probe.waitForConnected(connectTimeoutMs)) return false;
    QLocalServer::removeServer(path_);
    return server_.listen(path_);
  }
  return false;
}

void SingleInstance::accept(QLocalSocket* socket) {
  socket->setParent(this);
  auto* deadline = new QTimer(socket);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket, deadline] {
    if (!deadline->isActive()) return;  // this connection's one message is already answered
    // Peeking instead of reading leaves a partial line buffered for the next readyRead. Asking for
    // one byte past the limit tells apart a line that has no newline within 4097 bytes, which is
    // aborted.
    const QByteArray peeked = socket->peek(messageLimit + 1);
    const qsizetype end = peeked.indexOf('\n');
    if (end < 0) {
      if (peeked.size() > messageLimit) socket->abort();
      return;
    }
    deadline->stop();
    QByteArray line = peeked.left(end);
    if (line.endsWith('\r')) line.chop(1);
    const QString message = QString::fromUtf8(line);
    const bool taken = receive && receive(message);
    socket->write(taken ? okReply : refusedReply);
    socket->disconnectFromServer();
  });
  // The timer is a child of the socket, so it goes when the socket goes; if it fires before an
  // answer, the socket is aborted.
  deadline->start(readTimeoutMs);
}

}  // namespace tessalo
