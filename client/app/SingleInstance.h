// One running application per user: the first launch listens on a local socket in the runtime
// folder (owner-only); a later launch hands its one line (a link, or nothing) to it, reads "ok" or
// "refused", and ends. The listener bounds what it reads: one line of at most 4 KiB within 2 s per
// connection, then the connection is closed. Main thread only.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

class QLocalSocket;

namespace tessalo {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { first, handedOver, refused, unanswered };

  static constexpr qsizetype messageLimit = 4096;
  static constexpr int readTimeoutMs = 2000;

  // "<runtime folder>/<id>.socket".
  static QString socketPath(const QString& id);

  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

  // Hands the message to the running instance, or, when none runs, becomes it and listens.
  Outcome claim(const QString& message);
  // Stops listening and removes the socket, so a later launch becomes the first.
  void close() { server_.close(); }
  // Each message received: answers whether it was taken.
  std::function<bool(const QString& message)> receive;

 private:
  bool listen();
  void accept(QLocalSocket* socket);

  QString path_;
  QLocalServer server_;
};

}  // namespace tessalo
