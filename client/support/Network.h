// One HTTP exchange over the shared QNetworkAccessManager of the main thread. Redirects are
// followed only to the same origin (so a bearer token never travels to another host) unless a
// request without credentials asks for more, cookies are neither sent nor kept, and TLS errors
// are never ignored.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>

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

// Sends the request and waits for the whole answer. `timeout` ends the wait when no byte moves
// for that long. With `sink`, a successful (2xx) body is written there instead of kept; other
// bodies stay in memory. Throws NetworkError when no complete answer arrives and FileError when
// the sink cannot be written.
QCoro::Task<HttpReply> exchange(QNetworkRequest request, Outgoing outgoing,
                                std::chrono::milliseconds timeout, QIODevice* sink = nullptr);

}  // namespace tessalo
