// How every authorised request is built and how its answer's status becomes a failure.
#include "foundation/Network.h"
#include "RowNames.h"
#include "ServerFixture.h"

#include <QNetworkAccessManager>

#include <functional>

namespace tessalo::test {
namespace {

using Kind = Server::Failure::Kind;
using StandIn = testing::StandIn;

using tessalo::test::PrintTo;

// Every authorised operation, reduced to "call it and drop the result".
struct Operation {
  // Used both as the test name suffix and as the label in failure output.
  const char* name;
  // Type-erased call. drop() makes every operation return Task<void> whatever its result type.
  std::function<QCoro::Task<void>(Server&)> call;
  std::string path;  // the route, for fault injection
};

// An abbreviated function template: it awaits any task and discards the value, so operations with
// different result types fit one std::function.
QCoro::Task<void> drop(auto task) { co_await std::move(task); }

// Built once, on the first call. Arguments are empty or minimal because only the request sent and
// the mapping of the answer matter. Upload shares its path with Collection, and Fix shares its
// path with NoteFields, so an injection by path alone reaches both of each pair.
const std::vector<Operation>& plainOperations() {
  static const std::vector<Operation> operations{
      {"Collection", [](Server& s) { return drop(s.collection()); }, "/api/v1/collection"},
      {"Upload", [](Server& s) { return drop(s.upload({})); }, "/api/v1/collection"},
      {"Sync", [](Server& s) { return drop(s.sync({}, 0)); }, "/api/v1/sync"},
      {"Account", [](Server& s) { return drop(s.account()); }, "/api/v1/account"},
      {"Imports", [](Server& s) { return drop(s.imports()); }, "/api/v1/imports"},
      {"ImportRecord", [](Server& s) { return drop(s.importRecord(3)); }, "/api/v1/imports/3"},
      {"Report", [](Server& s) { return drop(s.report(QStringLiteral("c"), QStringLiteral("typo"))); }, "/api/v1/reports"},
      {"NoteFields", [](Server& s) { return drop(s.noteFields(QStringLiteral("n1"))); }, "/api/v1/notes/n1/fix"},
      {"Fix", [](Server& s) { return drop(s.fix(QStringLiteral("n1"), QStringLiteral("front"), QStringLiteral("x"))); }, "/api/v1/notes/n1/fix"},
  };
  return operations;
}

// Adds media upload and export download. These two appear only in the not-signed-in test, not in
// the status mapping. The export destination is never written because no request is sent.
std::vector<Operation> allOperations() {
  std::vector<Operation> operations = plainOperations();
  operations.push_back({"UploadMedia", [](Server& s) { return drop(s.uploadMedia("png", QStringLiteral("image/png"))); }, "/api/v1/media"});
  operations.push_back({"DownloadExport", [](Server& s) { return drop(s.downloadExport(std::nullopt, QStringLiteral("/nonexistent/never-written.apkg"))); }, "/api/v1/export.apkg"});
  return operations;
}

// Turns each Operation into its test name, such as "Collection".
std::string operationName(const ::testing::TestParamInfo<Operation>& info) { return info.param.name; }

class WithoutCredentials : public ServerTest, public ::testing::WithParamInterface<Operation> {};

// A Server constructed with no credentials. Every operation must fail as notPaired without the
// service logging any request.
TEST_P(WithoutCredentials, FailsNotPairedAndSendsNothing) {
  Server signedOut;
  const auto failure = thrown<Server::Failure>(GetParam().call(signedOut));
  EXPECT_EQ(failure.kind(), Kind::notPaired);
  EXPECT_EQ(failure.description(), u"This device is not signed in yet.");
  EXPECT_TRUE(service.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Server, WithoutCredentials, ::testing::ValuesIn(allOperations()), operationName);

// use(std::nullopt) clears the fixture server's credentials, and the client then behaves as never
// signed in.
TEST_F(ServerTest, UseWithNothingSignsTheClientOut) {
  server.use(std::nullopt);
  EXPECT_EQ(thrown<Server::Failure>(server.collection()).kind(), Kind::notPaired);
  EXPECT_TRUE(service.requests().empty());
}

// A status with its body, and what every plain operation must make of it.
struct StatusCase {
  const char* name;
  int status;
  std::string body;
  // A row whose kind is empty expects a DecodeError instead of a Server::Failure.
  std::optional<Kind> kind;  // absent: a decoding error
  QString description;
};

// A 401 is notPaired. A 413 or 429 is a refusal that uses the server's text only when it is a
// non-blank string: padded text is kept with its spaces, while blank, null or non-JSON text falls
// back to the status line plus "It is tried again on its own." Other 4xx and 5xx statuses are
// server failures named by their status line, whatever the body says. A 204, or a 200 of the wrong
// shape, is a decoding error.
const std::vector<StatusCase>& statusCases() {
  static const std::vector<StatusCase> cases{
      {"Unauthorised", 401, R"({"error":"gone"})", Kind::notPaired, QStringLiteral("This device is not signed in yet.")},
      {"TooLargeWithBlankText", 413, "{\"error\":\" \\n\\t \"}", Kind::refused, QStringLiteral("The server answered 413 Content Too Large. It is tried again on its own.")},
      {"TooManyWithPaddedText", 429, R"({"error":" Slow down. "})", Kind::refused, QStringLiteral(" Slow down. ")},
      {"TooManyWithoutJson", 429, "<html>busy</html>", Kind::refused, QStringLiteral("The server answered 429 Too Many Requests. It is tried again on its own.")},
      {"TooManyWithNullText", 429, R"({"error":null})", Kind::refused, QStringLiteral("The server answered 429 Too Many Requests. It is tried again on its own.")},
      {"Forbidden", 403, R"({"error":"no"})", Kind::server, QStringLiteral("The server answered 403 Forbidden.")},
      {"NotFound", 404, "", Kind::server, QStringLiteral("The server answered 404 Not Found.")},
      {"Conflict", 409, R"({"error":"no"})", Kind::server, QStringLiteral("The server answered 409 Conflict.")},
      {"Unprocessable", 422, R"({"error":"no"})", Kind::server, QStringLiteral("The server answered 422 Unprocessable Content.")},
      {"Unavailable", 503, "", Kind::server, QStringLiteral("The server answered 503 Service Unavailable.")},
      {"InternalError", 500, R"({"error":"boom"})", Kind::server, QStringLiteral("The server answered 500 Internal Server Error.")},
      {"NoContent", 204, "", std::nullopt, {}},
      {"SuccessOfTheWrongShape", 200, R"({"unexpected":true})", std::nullopt, {}},
  };
  return cases;
}

// The cross product of operations and statuses. With 9 operations and 13 cases this gives 117
// tests.
class StatusMapping : public ServerTest,
                      public ::testing::WithParamInterface<std::tuple<Operation, StatusCase>> {};

TEST_P(StatusMapping, GivesTheFailureOfTheStatus) {
  const auto& [operation, status] = GetParam();
  // An empty method matches any method on that path, so one row serves GET, POST and PATCH
  // operations alike.
  service.inject({"", operation.path, status.status, status.body});
  if (!status.kind) {
    EXPECT_THROW(await(operation.call(server)), DecodeError);
    return;
  }
  const auto failure = thrown<Server::Failure>(operation.call(server));
  EXPECT_EQ(failure.kind(), *status.kind);
  EXPECT_EQ(failure.description(), status.description);
  // A description built from server text or a status line must never contain the bearer token.
  EXPECT_FALSE(failure.description().contains(qs(token)));
  // Exactly one request, so none of these statuses makes the client retry within the call.
  EXPECT_EQ(service.requests().size(), 1u) << "sent more than once";
}

INSTANTIATE_TEST_SUITE_P(
    Server, StatusMapping,
    ::testing::Combine(::testing::ValuesIn(plainOperations()), ::testing::ValuesIn(statusCases())),
    [](const auto& info) {
      // Names each combined test, for example "Collection_Unauthorised".
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Even a bodiless GET is sent with a JSON content type. No cookie header may be added.
TEST_F(ServerTest, AuthorisedGetCarriesTheBearerTokenAndJsonContentType) {
  await(server.collection());
  const auto request = service.requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/api/v1/collection");
  EXPECT_EQ(request.authorization, "Bearer " + token);
  EXPECT_EQ(request.contentType, "application/json");
  EXPECT_EQ(request.headers.count("cookie"), 0u);
}

// A token holding CR LF would add a header line of its own. The client treats it as no credentials
// and sends nothing.
TEST_F(ServerTest, TokenThatCouldBreakTheHeaderLineIsNeverSent) {
  server.use(Server::Credentials{base(), QStringLiteral("d"), qs(token) + QStringLiteral("\r\nX-Injected: 1"), {}});
  EXPECT_EQ(thrown<Server::Failure>(server.collection()).kind(), Kind::notPaired);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(ServerTest, RevokedTokenGivesNotPaired) {
  service.revoke(token);
  EXPECT_EQ(thrown<Server::Failure>(server.account()).kind(), Kind::notPaired);
}

// One way of writing the base address, and the request target that must reach the service.
struct AddressCase {
  const char* name;
  std::string prefix;  // where the stand-in serves
  std::string given;   // what follows the port in the base address
  std::string target;  // the path the stand-in must see
};

// Not a ServerTest. Each row starts its own service under the row's prefix.
class BaseAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BaseAddress, JoinsThePathAfterExactlyOneSlash) {
  StandIn service({GetParam().prefix, 0});
  service.addAccount("a@example.com", "pw");
  const std::string token = service.addDevice("a@example.com");
  const QUrl base(qs("http://127.0.0.1:" + std::to_string(service.port()) + GetParam().given));
  // The credentials are given at construction rather than through use().
  Server server(Server::Credentials{base, QStringLiteral("d"), qs(token), std::nullopt});
  await(server.collection());
  EXPECT_EQ(service.requests().at(0).target, GetParam().target);
  // Drops pooled connections to this row's service, which is destroyed when the test ends.
  sharedNetwork().clearConnectionCache();
}

// With or without a trailing slash, exactly one slash joins the base and the route. A
// percent-encoded prefix is sent as written, neither decoded nor encoded again.
INSTANTIATE_TEST_SUITE_P(
    Server, BaseAddress,
    ::testing::Values(AddressCase{"BareHost", "", "", "/api/v1/collection"},
                      AddressCase{"BareHostWithSlash", "", "/", "/api/v1/collection"},
                      AddressCase{"Prefix", "/svc/v2", "/svc/v2", "/svc/v2/api/v1/collection"},
                      AddressCase{"PrefixWithSlash", "/svc/v2", "/svc/v2/", "/svc/v2/api/v1/collection"},
                      AddressCase{"EncodedPrefix", "/my%20svc", "/my%20svc/", "/my%20svc/api/v1/collection"}),
    rowName<AddressCase>);

struct IdCase {
  const char* name;
  QString id;
  // A note id and the target it must produce; an empty target means the client must refuse the id.
  std::string target;  // empty: refused before sending
};

class NoteIdInPath : public ServerTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(NoteIdInPath, IsOneEncodedSegmentOrRefused) {
  // An injection with no method and no path matches any request. It gives noteFields an empty
  // fields object to decode.
  service.inject({"", "", 200, R"({"fields":{}})"});
  if (GetParam().target.empty()) {
    const auto failure = thrown<Server::Failure>(server.noteFields(GetParam().id));
    EXPECT_EQ(failure.kind(), Kind::refused);
    EXPECT_TRUE(service.requests().empty());
    return;
  }
  await(server.noteFields(GetParam().id));
  EXPECT_EQ(service.requests().at(0).target, GetParam().target);
}

// Characters that could end or split a path segment are percent-encoded, and so is non-ASCII text,
// taken as UTF-8. "%" itself becomes "%25", so "%2e" stays literal and is never read as a dot. An
// empty id, "." and ".." are refused with nothing sent.
INSTANTIATE_TEST_SUITE_P(
    Server, NoteIdInPath,
    ::testing::Values(IdCase{"Plain", QStringLiteral("n-1"), "/api/v1/notes/n-1/fix"},
                      IdCase{"Slash", QStringLiteral("a/../b"), "/api/v1/notes/a%2F..%2Fb/fix"},
                      IdCase{"QueryAndSpace", QStringLiteral("x?y #z"), "/api/v1/notes/x%3Fy%20%23z/fix"},
                      IdCase{"Percent", QStringLiteral("%2e"), "/api/v1/notes/%252e/fix"},
                      IdCase{"Accented", QStringLiteral("é"), "/api/v1/notes/%C3%A9/fix"},
                      IdCase{"Empty", QString(), ""},
                      IdCase{"Dot", QStringLiteral("."), ""},
                      IdCase{"DotDot", QStringLiteral(".."), ""}),
    rowName<IdCase>);

// -42 goes into the path as "-42". The service has no such import and answers 404, which surfaces
// through status().
TEST_F(ServerTest, ImportIdIsWrittenInPlainDecimal) {
  EXPECT_EQ(thrown<Server::Failure>(server.importRecord(-42)).status(), 404);
  EXPECT_EQ(service.requests().at(0).target, "/api/v1/imports/-42");
}

// No address here has an http or https scheme. Each is refused as a failure before anything is
// sent, and the description never contains the token.
TEST_F(ServerTest, AddressesOtherThanWebAddressesAreRefusedBeforeSending) {
  for (const char* address : {"ftp://127.0.0.1/", "file:///tmp/", "127.0.0.1:8080", "mailto:a@b"}) {
    server.use(Server::Credentials{QUrl(QString::fromLatin1(address)), QStringLiteral("d"), qs(token), {}});
    const auto failure = thrown<Server::Failure>(server.collection());
    EXPECT_EQ(failure.kind(), Kind::refused) << address;
    EXPECT_FALSE(failure.description().contains(qs(token)));
  }
}

// Failures where no answer arrives at all.
TEST_F(ServerTest, RefusedPortIsATransportFailure) {
  int port = 0;
  {
    testing::RawPort closed(testing::RawPort::Behaviour::closeAtOnce);
    port = closed.port();
  }
  server.use(Server::Credentials{QUrl(qs("http://127.0.0.1:" + std::to_string(port))), QStringLiteral("d"), qs(token), {}});
  const auto failure = thrown<Server::Failure>(server.collection());
  EXPECT_EQ(failure.kind(), Kind::transport);
  EXPECT_EQ(failure.description(), u"Could not connect to the server.");
}

// The listener accepts the connection and closes it at once, before any answer.
TEST_F(ServerTest, ConnectionClosedWithoutAnswerIsATransportFailure) {
  testing::RawPort closing(testing::RawPort::Behaviour::closeAtOnce);
  server.use(Server::Credentials{QUrl(qs(closing.baseUrl())), QStringLiteral("d"), qs(token), {}});
  EXPECT_EQ(thrown<Server::Failure>(server.collection()).kind(), Kind::transport);
}

// drop makes the service cut the connection partway through its answer.
TEST_F(ServerTest, ConnectionDroppedInTheMiddleOfTheAnswerIsATransportFailure) {
  service.inject({.drop = true});
  const auto failure = thrown<Server::Failure>(server.collection());
  EXPECT_EQ(failure.kind(), Kind::transport);
  EXPECT_EQ(failure.description(), u"The server closed the connection before answering in full.");
}

// The listener answers with a banner line that is not an HTTP status line.
TEST_F(ServerTest, AnswerThatIsNotHttpIsATransportFailure) {
  testing::RawPort garbage(testing::RawPort::Behaviour::answer, "SSH-2.0-OpenSSH_9.2\r\n\r\n");
  server.use(Server::Credentials{QUrl(qs(garbage.baseUrl())), QStringLiteral("d"), qs(token), {}});
  EXPECT_EQ(thrown<Server::Failure>(server.collection()).kind(), Kind::transport);
}

// setOptions changes process-wide settings; both durations are 150 ms. The answer is delayed 3000
// ms, so the client gives up first.
TEST_F(ServerTest, SilentServerTimesOut) {
  Server::setOptions({std::chrono::milliseconds(150), std::chrono::milliseconds(150), staging()});
  service.inject({.delay = std::chrono::milliseconds(3000)});
  const auto failure = thrown<Server::Failure>(server.collection());
  EXPECT_EQ(failure.kind(), Kind::transport);
  EXPECT_EQ(failure.description(), u"The request timed out.");
}

// A 100 ms delay under 2000 ms limits must not time out. uses = 1 limits the delay to one answer.
TEST_F(ServerTest, SlowAnswerWithinTheTimeoutSucceeds) {
  Server::setOptions({std::chrono::milliseconds(2000), std::chrono::milliseconds(2000), staging()});
  service.inject({.delay = std::chrono::milliseconds(100), .uses = 1});
  EXPECT_NO_THROW(await(server.collection()));
}

// The third field starts a service over TLS. The client must refuse its certificate and fail as
// transport. requests() stays empty for both the authorised request and the pairing, so nothing
// reached the service.
TEST_F(ServerTest, UntrustedCertificateIsNeverAcceptedAndNothingIsSent) {
  StandIn secure({"", 0, true});
  secure.addAccount("a@example.com", "pw");
  const std::string secureToken = secure.addDevice("a@example.com");
  server.use(Server::Credentials{QUrl(qs(secure.baseUrl())), QStringLiteral("d"), qs(secureToken), {}});
  const auto failure = thrown<Server::Failure>(server.collection());
  EXPECT_EQ(failure.kind(), Kind::transport);
  EXPECT_EQ(failure.description(), u"A secure connection to the server could not be made.");
  EXPECT_TRUE(secure.requests().empty());
  const auto pairing = thrown<Server::Failure>(
      server.pair(QUrl(qs(secure.baseUrl())), QStringLiteral("a@example.com"), QStringLiteral("pw"), QStringLiteral("Desk")));
  EXPECT_EQ(pairing.kind(), Kind::transport);
  EXPECT_TRUE(secure.requests().empty());
}

// The second listener is another origin, because it has another port. The 302 points there, the
// client fails, and the other listener receives nothing, so the token never leaves its origin.
TEST_F(ServerTest, RedirectToAnotherOriginIsNotFollowedWithTheToken) {
  testing::RawPort elsewhere(testing::RawPort::Behaviour::answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
  testing::RawPort redirecting(testing::RawPort::Behaviour::answer,
                               "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.baseUrl() +
                                   "/api/v1/collection\r\nContent-Length: 0\r\n\r\n");
  server.use(Server::Credentials{QUrl(qs(redirecting.baseUrl())), QStringLiteral("d"), qs(token), {}});
  EXPECT_THROW(await(server.collection()), Server::Failure);
  EXPECT_TRUE(elsewhere.received().empty());
}

// Below the Server layer, exchange() is asked to follow redirects to any host. A request that
// carries an Authorization header still is not followed to another origin, and exchange() throws a
// NetworkError.
TEST_F(ServerTest, RequestWithCredentialsStaysWithItsOriginEvenWhenAskedToFollowAnywhere) {
  testing::RawPort elsewhere(testing::RawPort::Behaviour::answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
  testing::RawPort redirecting(testing::RawPort::Behaviour::answer,
                               "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.baseUrl() +
                                   "/picture\r\nContent-Length: 0\r\n\r\n");
  QNetworkRequest request(QUrl(qs(redirecting.baseUrl() + "/picture")));
  request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(token));
  const Outgoing get{"GET", {}, Redirects::anyHost};
  EXPECT_THROW(await(exchange(request, get, std::chrono::seconds(5))), NetworkError);
  EXPECT_TRUE(elsewhere.received().empty());
}

}  // namespace
}  // namespace tessalo::test
