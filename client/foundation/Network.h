// One HTTP exchange over the shared QNetworkAccessManager of the main thread. Redirects are
// followed only to the same origin (so a bearer token never travels to another host) unless a
// request without credentials asks for more, cookies are neither sent nor kept, and TLS errors
// are never ignored.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <variant>

class QIODevice;
class QNetworkAccessManager;

namespace tessalo {

// The manager every client on the main thread shares; owned by the application object.
QNetworkAccessManager& sharedNetwork();

struct HttpReply {
  std::optional<int> status;  // absent: the answer was not an HTTP response
  QByteArray body;
};

// Where redirects may lead. A request with an Authorization header stays with its origin
// whatever it asks.
enum class Redirects {
  sameOrigin,
  anyHost,  // any host, but never from https to http
};

struct Outgoing {
  QByteArray verb;
  std::variant<std::monostate, QByteArray, QIODevice*> body;  // the device stays open until done
  Redirects redirects = Redirects::sameOrigin;
};

// How much of an answer is taken before the exchange is given up as too large.
struct ReplyLimits {
  // A body kept in memory. A 100,000-card collection with a seed for each card is about 75 MB of
  // JSON, and the parsed document takes several times its text.
  qint64 inMemory = qint64{256} << 20;
  // A body written to the sink: 4 GiB, the largest package a ZIP archive without ZIP64 holds.
  qint64 toSink = qint64{4} << 30;
};

// The failure text of an answer over its limit.
QString tooLargeAnswer();

// Sends the request and waits for the whole answer. `timeout` ends the wait when no byte moves
// for that long. With `sink`, a successful (2xx) body is written there instead of kept; other
// bodies stay in memory. Throws NetworkError when no complete answer arrives or it exceeds its
// limit, and FileError when the sink cannot be written.
QCoro::Task<HttpReply> exchange(QNetworkRequest request, Outgoing outgoing,
                                std::chrono::milliseconds timeout, QIODevice* sink = nullptr,
                                ReplyLimits limits = {});

}  // namespace tessalo
