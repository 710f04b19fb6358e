/*
 * Sends one request per operation to the service and maps each reply's status onto Server::Failure
 * kinds before decoding its body. Requests are built by requestFor, which checks the address and
 * joins the path, or by authorized, which also adds the bearer token. Every send goes through
 * deliver, which turns a NetworkError into a transport failure. The get and post helpers share
 * check for the usual status rules, while the pairing, export and import calls apply their own
 * status rules first. The small structs below give the JSON keys of bodies and answers that only
 * one endpoint uses.
 */
#include "Server.h"

#include "foundation/Network.h"
#include "service/HttpStatus.h"
#include "service/MultipartUpload.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

namespace tessalo {
namespace {

using Failure = Server::Failure;

// Bodies and answers that belong to one endpoint only.
struct ErrorBody {
  // refusal treats an empty value here, or text that is only blanks, as no message.
  std::optional<QString> error;
  // The key list walked by json::encode and json::decode: v receives each JSON key together with
  // the field that holds it.
  template <class R, class V>
  static void members(R& r, V&& v) { v("error", r.error); }
};

// The body of a sign-up reply with status 202, whose message replaces the default thanks.
struct Held {
  QString message;
  template <class R, class V>
  static void members(R& r, V&& v) { v("message", r.message); }
};

// since_ms carries the `since` argument of sync, and events carries the reviews being sent.
struct SyncBody {
  qint64 since_ms = 0;
  QList<Server::Review> events;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("since_ms", r.since_ms);
    v("events", r.events);
  }
};

struct ReportBody {
  QString card_id;
  QString message;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("card_id", r.card_id);
    v("message", r.message);
  }
};

// The report reference arrives wrapped under the key "report" and is unwrapped by report().
struct ReportAnswer {
  Server::Card::ReportRef report;
  template <class R, class V>
  static void members(R& r, V&& v) { v("report", r.report); }
};

// A note's field values by field name, as the fix endpoint returns them.
struct FieldsAnswer {
  QMap<QString, QString> fields;
  template <class R, class V>
  static void members(R& r, V&& v) { v("fields", r.fields); }
};

struct FixBody {
  QString field;
  QString value;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("field", r.field);
    v("value", r.value);
  }
};

// fix decodes this answer but never reads the flag, so only the shape of the reply is checked.
struct SavedAnswer {
  bool saved = false;
  template <class R, class V>
  static void members(R& r, V&& v) { v("saved", r.saved); }
};

// The JSON key is "import", not the field's name.
struct WrappedImport {
  Server::ImportRecord import_record;
  template <class R, class V>
  static void members(R& r, V&& v) { v("import", r.import_record); }
};

// One instance for the process, created on first use. setOptions replaces it whole, and every
// request reads timeouts and limits from it when it is sent.
Server::Options& optionStorage() {
  static Server::Options options;
  return options;
}

QString statusText(int status) { return httpStatusText(status); }

// For 503 this gives "The server answered 503 Service Unavailable.", using the number and phrase
// from httpStatusText.
QString answered(int status) { return QStringLiteral("The server answered %1.").arg(statusText(status)); }

// Inclusive at both ends, so 204 counts as success but 304 becomes a server failure.
bool isSuccess(int status) { return status >= 200 && status <= 299; }

// A reply without a status becomes a transport failure rather than a status of 0.
int httpStatus(const HttpReply& reply) {
  if (!reply.status) throw Failure::transport(QStringLiteral("No response."));
  return *reply.status;
}

// The service's address with the path added after exactly one "/", keeping any path prefix of
// the address. Credentials and passwords only ever travel to http(s) addresses.
QNetworkRequest requestFor(const QUrl& base, const QString& path) {
  // Compared in lower case, so an address starting with "HTTPS" is accepted too.
  const QString scheme = base.scheme().toLower();
  if (!base.isValid() || (scheme != u"http" && scheme != u"https") || base.host().isEmpty()) {
    throw Failure::refused(
        QStringLiteral("The server address must be a web address starting with http:// or https://."));
  }
  QUrl url = base;
  // Read fully encoded, so percent escapes in a path prefix survive the tolerant setPath. For
  // example, a prefix "/base" becomes "/base/api/v1/pair", and an empty path becomes
  // "/api/v1/pair". Any query on the address stays.
  QString joined = base.path(QUrl::FullyEncoded);
  if (!joined.endsWith(u'/')) joined += u'/';
  url.setPath(joined + path, QUrl::TolerantMode);
  // A fragment of the address is dropped so that it never goes out with the request.
  url.setFragment(QString());
  return QNetworkRequest(url);
}

// One id as one path segment: percent-encoded, so it can never add segments of its own.
QString segment(const QString& id) {
  // Percent-encoding leaves "." and ".." unchanged, so they would act as path steps. An empty id
  // would leave an empty segment such as "decks//export.apkg".
  if (id.isEmpty() || id == u"." || id == u"..") {
    throw Failure::refused(
        QStringLiteral("That item has no id the server can use, so nothing was sent."));
  }
  // "/" is encoded too, so an id "a/b" becomes the single segment "a%2Fb".
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// GCC 12 may destroy a temporary twice when it is an argument of a call inside a co_await
// expression, so every coroutine here names its arguments before awaiting a call with them.
QCoro::Task<HttpReply> deliver(QNetworkRequest request, Outgoing outgoing,
                               std::chrono::milliseconds timeout, QIODevice* sink = nullptr) {
  try {
    // The reply limits are read at send time. When a sink is given, exchange receives it;
    // downloadExport passes its save file.
    co_return co_await exchange(std::move(request), std::move(outgoing), timeout, sink, Server::options().replyLimits);
  } catch (const NetworkError& error) {
    throw Failure::transport(error.description());
  }
}

// A bearer token goes into a header line as it is, so it may hold only visible ASCII.
bool usableToken(const QString& token) {
  // Only characters 0x21 to 0x7E pass, so a token with a space, a control character or any
  // non-ASCII letter is refused.
  return !token.isEmpty() &&
         std::all_of(token.begin(), token.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

Server::Credentials adopt(std::optional<Server::Credentials>& slot, const QUrl& baseURL,
                          const QString& email, const QByteArray& body) {
  // A body of the wrong shape throws DecodeError here, before the slot is touched.
  const auto pairing = json::decode<Server::Pairing>(body);
  if (!usableToken(pairing.token)) {
    throw DecodeError(QStringLiteral("The data could not be read (token: not a usable token)."));
  }
  Server::Credentials credentials{baseURL, pairing.device_id, pairing.token, email};
  // Stored only after the token check, so a refused pairing leaves the earlier credentials in
  // place.
  slot = credentials;
  return credentials;
}

}  // namespace

// Only server failures carry a status; every other kind reports 0.
Failure Failure::server(int status) { return Failure(Kind::server, status, answered(status)); }
Failure Failure::transport(QString text) { return Failure(Kind::transport, 0, std::move(text)); }
Failure Failure::refused(QString text) { return Failure(Kind::refused, 0, std::move(text)); }
Failure Failure::notPaired() {
  return Failure(Kind::notPaired, 0, QStringLiteral("This device is not signed in yet."));
}
Failure Failure::badCredentials() {
  return Failure(Kind::badCredentials, 0, QStringLiteral("That email and password did not match."));
}

void Server::setOptions(Options options) { optionStorage() = std::move(options); }
const Server::Options& Server::options() { return optionStorage(); }

// The shared optional is created once, and `use` assigns into it, so coroutines holding the
// pointer see every replacement.
Server::Server(std::optional<Credentials> credentials)
    : credentials_(std::make_shared<std::optional<Credentials>>(std::move(credentials))) {}

void Server::use(std::optional<Credentials> credentials) { *credentials_ = std::move(credentials); }

QString Server::refusal(const QByteArray& body, const QString& fallback) {
  try {
    const auto refusal = json::decode<ErrorBody>(body);
    // A whitespace-only error counts as missing. An undecodable body, such as an HTML error page,
    // also gives the fallback.
    if (!refusal.error || refusal.error->trimmed().isEmpty()) return fallback;
    return *refusal.error;
  } catch (const DecodeError&) {
    return fallback;
  }
}

QNetworkRequest Server::authorized(const QString& path) const {
  // Both a missing credential and a token that cannot go into a header end here, before any
  // request is built.
  if (!credentials_->has_value() || !usableToken((*credentials_)->token)) throw Failure::notPaired();
  const Credentials& held = **credentials_;
  QNetworkRequest request = requestFor(held.baseURL, path);
  request.setRawHeader("Authorization", "Bearer " + held.token.toUtf8());
  // JSON is declared even on a GET; uploadMedia and sendImport overwrite it with their own type.
  request.setRawHeader("Content-Type", "application/json");
  return request;
}

void Server::check(const HttpReply& reply) {
  const int status = httpStatus(reply);
  // After pairing, a 401 means the device's token is no longer accepted.
  if (status == 401) throw Failure::notPaired();
  // 413 and 429 become refusals that show the service's own text when it sends one.
  if (status == 413 || status == 429) {
    throw Failure::refused(refusal(reply.body, answered(status) + QStringLiteral(" It is tried again on its own.")));
  }
  if (!isSuccess(status)) throw Failure::server(status);
}

template <class Reply>
QCoro::Task<Reply> Server::get(QString path) {
  // authorized runs before the first co_await, so the credentials are read once, when the
  // coroutine starts.
  QNetworkRequest request = authorized(path);
  const Outgoing outgoing{"GET", {}};
  const HttpReply reply = co_await deliver(request, outgoing, options().requestTimeout);
  check(reply);
  // Decoded only after check has passed, so a refusal never throws DecodeError.
  co_return json::decode<Reply>(reply.body);
}

template <class Reply, class Body>
QCoro::Task<Reply> Server::post(QString path, Body body, QByteArray verb) {
  QNetworkRequest request = authorized(path);
  const Outgoing outgoing{verb, json::encode(body)};
  const HttpReply reply = co_await deliver(request, outgoing, options().requestTimeout);
  check(reply);
  co_return json::decode<Reply>(reply.body);
}

QCoro::Task<Server::Credentials> Server::pair(QUrl baseURL, QString email, QString password,
                                              QString deviceName) {
  QNetworkRequest request = requestFor(baseURL, QStringLiteral("api/v1/pair"));
  request.setRawHeader("Content-Type", "application/json");
  const QJsonObject body{{QStringLiteral("email"), email},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("device_name"), deviceName},
                         {QStringLiteral("platform"), QLatin1String(kPlatform)}};
  // Copied into the coroutine frame before suspending, because `this` may be gone when the reply
  // comes.
  auto slot = credentials_;
  const Outgoing outgoing{"POST", json::writeCompact(body)};
  const HttpReply reply = co_await deliver(request, outgoing, options().requestTimeout);
  const int status = httpStatus(reply);
  // Here 401 means the email and password were wrong, unlike check, where it means the device is
  // not paired.
  if (status == 401) throw Failure::badCredentials();
  if (status == 409 || status == 429) throw Failure::refused(refusal(reply.body, answered(status)));
  if (!isSuccess(status)) throw Failure::server(status);
  co_return adopt(*slot, baseURL, email, reply.body);
}

QCoro::Task<Server::Credentials> Server::signUp(QUrl baseURL, QString email, QString password,
                                                QString startToken, QString deviceName) {
  QNetworkRequest request = requestFor(baseURL, QStringLiteral("api/v1/sign_up"));
  request.setRawHeader("Content-Type", "application/json");
  const QJsonObject body{{QStringLiteral("email"), email},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("start_token"), startToken},
                         {QStringLiteral("device_name"), deviceName},
                         {QStringLiteral("platform"), QLatin1String(kPlatform)}};
  auto slot = credentials_;
  const Outgoing outgoing{"POST", json::writeCompact(body)};
  const HttpReply reply = co_await deliver(request, outgoing, options().requestTimeout);
  const int status = httpStatus(reply);
  // 202 means the account is held for approval. It is thrown as a refusal so the caller gets no
  // credentials. The body's message replaces the default when it decodes.
  if (status == 202) {
    QString message = QStringLiteral("Thanks. We'll email you when your account is ready.");
    try {
      message = json::decode<Held>(reply.body).message;
    } catch (const DecodeError&) {
    }
    throw Failure::refused(message);
  }
  // Only 201 passes, so even a 200 is a refusal.
  if (status != 201) throw Failure::refused(refusal(reply.body, answered(status)));
  co_return adopt(*slot, baseURL, email, reply.body);
}

QCoro::Task<Server::SignUpStart> Server::signUpStart(QUrl baseURL) {
  const QNetworkRequest request = requestFor(baseURL, QStringLiteral("api/v1/sign_up"));
  const Outgoing outgoing{"GET", {}};
  // Calls exchange directly rather than deliver. A missing status and any status outside 2xx both
  // become a refusal with the service's text or the connection hint.
  const HttpReply reply = co_await exchange(request, outgoing, options().requestTimeout, nullptr, options().replyLimits);
  if (!reply.status || !isSuccess(*reply.status)) {
    throw Failure::refused(refusal(
        reply.body, QStringLiteral("The server could not be reached. Check the connection and try again.")));
  }
  co_return json::decode<SignUpStart>(reply.body);
}

QCoro::Task<void> Server::revoke(Credentials credentials) {
  // Nothing is sent for an unusable token.
  if (!usableToken(credentials.token)) co_return;  // no service ever accepted it
  QNetworkRequest request = requestFor(credentials.baseURL, QStringLiteral("api/v1/sign_out"));
  request.setRawHeader("Authorization", "Bearer " + credentials.token.toUtf8());
  // No body and no type, but a length, or the service would wait for a body that never comes.
  request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
  const Outgoing outgoing{"POST", {}};
  const HttpReply reply = co_await deliver(request, outgoing, options().requestTimeout);
  const int status = httpStatus(reply);
  // A 401 counts as done, since the token is already not accepted.
  if (!isSuccess(status) && status != 401) throw Failure::server(status);
}

QCoro::Task<Server::Collection> Server::collection() {
  return get<Collection>(QStringLiteral("api/v1/collection"));
}

QCoro::Task<Server::UploadResult> Server::upload(Upload upload) {
  return post<UploadResult>(QStringLiteral("api/v1/collection"), std::move(upload));
}

QCoro::Task<Server::SyncResponse> Server::sync(QList<Review> sending, qint64 since) {
  return post<SyncResponse>(QStringLiteral("api/v1/sync"), SyncBody{since, std::move(sending)});
}

QCoro::Task<AccountInfo> Server::account() {
  return get<AccountInfo>(QStringLiteral("api/v1/account"));
}

QCoro::Task<Server::MediaUploadResult> Server::uploadMedia(QByteArray data, QString contentType) {
  QNetworkRequest request = authorized(QStringLiteral("api/v1/media"));
  request.setRawHeader("Content-Type", contentType.toUtf8());
  const Outgoing outgoing{"POST", std::move(data)};
  const HttpReply reply = co_await deliver(request, outgoing, options().requestTimeout);
  // A missing status compares unequal to 422 and goes on to check, which throws the transport
  // failure.
  if (reply.status == 422) {
    throw Failure::refused(
        refusal(reply.body, QStringLiteral("The server would not take a picture (422).")));
  }
  check(reply);
  co_return json::decode<MediaUploadResult>(reply.body);
}

QCoro::Task<void> Server::downloadExport(std::optional<QString> deckID, QString destination) {
  // segment may throw a refusal for an unusable deck id before anything is sent or created.
  const QString path = deckID ? QStringLiteral("api/v1/decks/") + segment(*deckID) + QStringLiteral("/export.apkg")
                              : QStringLiteral("api/v1/export.apkg");
  // Built before the save file is opened, so a device that is not paired creates no temporary
  // file.
  QNetworkRequest request = authorized(path);
  // A temporary file beside the destination, renamed over it only once the package is whole.
  QSaveFile file(destination);
  if (!file.open(QIODevice::WriteOnly)) {
    throw FileError(QStringLiteral("The export could not be saved on this device (%1).")
                        .arg(file.errorString()));
  }
  const Outgoing outgoing{"GET", {}};
  // The package streams into the save file under the longer transfer timeout.
  const HttpReply reply = co_await deliver(request, outgoing, options().transferTimeout, &file);
  const int status = httpStatus(reply);
  if (status == 404 || status == 429) {
    throw Failure::refused(refusal(
        reply.body, QStringLiteral("The server would not export that (it answered %1).").arg(statusText(status))));
  }
  // Checked with no body, so a 413 here gets the fallback sentence rather than any service text.
  check(HttpReply{status, {}});
  // Reached only after a successful status. If anything throws earlier, the uncommitted QSaveFile
  // discards its temporary file and the destination stays as it was.
  if (!file.commit()) {
    throw FileError(QStringLiteral("The export could not be saved on this device (%1).")
                        .arg(file.errorString()));
  }
}

QCoro::Task<Server::ImportsInfo> Server::imports() {
  return get<ImportsInfo>(QStringLiteral("api/v1/imports"));
}

QCoro::Task<Server::ImportRecord> Server::importRecord(qint64 id) {
  // A number needs no percent-encoding, so segment is not used here.
  const QString path = QStringLiteral("api/v1/imports/") + QString::number(id);
  const WrappedImport answer = co_await get<WrappedImport>(path);
  co_return answer.import_record;
}

QCoro::Task<Server::ImportRecord> Server::sendImport(QString file, QString filename) {
  const QString boundary =
      QStringLiteral("tessalo-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  // An empty staging folder in the options means the system's temporary folder.
  const QString folder =
      options().stagingFolder.isEmpty() ? QDir::tempPath() : options().stagingFolder;
  // Lives until the coroutine ends, so the staged form stays on disk through the upload and is
  // removed afterwards.
  const StagedUpload staged = StagedUpload::stage(file, filename, boundary, folder);

  QNetworkRequest request = authorized(QStringLiteral("api/v1/imports"));
  request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
  // Declared after `staged`, so it is destroyed first and the file is closed before it is removed.
  QFile body(staged.path());
  if (!body.open(QIODevice::ReadOnly)) {
    throw Failure::transport(
        QStringLiteral("That file could not be read on this device (%1).").arg(body.errorString()));
  }
  // The length comes from the staged file, which already holds the boundary lines around the
  // package.
  request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
  const Outgoing outgoing{"POST", static_cast<QIODevice*>(&body)};
  const HttpReply reply = co_await deliver(request, outgoing, options().transferTimeout);
  const int status = httpStatus(reply);
  // These statuses are handled before check, so a 413 here shows the service's text or this
  // sentence, not the retry sentence.
  if (status == 403 || status == 413 || status == 422) {
    throw Failure::refused(refusal(
        reply.body, QStringLiteral("The server did not take that file (it answered %1).").arg(statusText(status))));
  }
  check(reply);
  co_return json::decode<WrappedImport>(reply.body).import_record;
}

QCoro::Task<Server::Card::ReportRef> Server::report(QString cardID, QString message) {
  const QString path = QStringLiteral("api/v1/reports");
  const ReportBody body{std::move(cardID), std::move(message)};
  const ReportAnswer answer = co_await post<ReportAnswer>(path, body);
  co_return answer.report;
}

QCoro::Task<QMap<QString, QString>> Server::noteFields(QString noteID) {
  // The same path serves both reading the fields with GET and fixing them with PATCH.
  const QString path = QStringLiteral("api/v1/notes/") + segment(noteID) + QStringLiteral("/fix");
  const FieldsAnswer answer = co_await get<FieldsAnswer>(path);
  co_return answer.fields;
}

QCoro::Task<void> Server::fix(QString noteID, QString field, QString value) {
  const QString path = QStringLiteral("api/v1/notes/") + segment(noteID) + QStringLiteral("/fix");
  const FixBody body{std::move(field), std::move(value)};
  const QByteArray verb = "PATCH";
  // The answer is decoded but not used, so only a reply of the wrong shape fails after a success
  // status.
  co_await post<SavedAnswer>(path, body, verb);
}

}  // namespace tessalo
