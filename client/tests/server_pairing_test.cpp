// Pairing, sign-up and revocation against the stand-in.
#include "ServerFixture.h"
#include "RowNames.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tessalo::test {
namespace {

using Kind = Server::Failure::Kind;

// Parses a logged request body into a JSON object, so comparisons ignore key order and spacing. A
// body that is not a JSON object gives an empty object.
QJsonObject jsonOf(const std::string& body) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// Fixture for pairing tests. It adds one helper on top of ServerTest that pairs the kEmail
// account.
class Pairing : public ServerTest {
 protected:
  // The password defaults to kPassword, so a caller passes one only to test a wrong password. The
  // task is returned unawaited, so a test can either await it or hand it to thrown<>.
  QCoro::Task<Server::Credentials> pairAda(Server& client, const char* password = kPassword) {
    return client.pair(base(), QString::fromLatin1(kEmail), QString::fromLatin1(password),
                       QStringLiteral("Ada's desk"));
  }
};

// A fresh client with no credentials pairs. Its very next request must carry the token it just
// got, which shows pair() both returns the credentials and adopts them.
TEST_F(Pairing, PairKeepsTheNewCredentialsAndUsesThemAtOnce) {
  Server client;
  const auto credentials = await(pairAda(client));
  EXPECT_EQ(credentials.baseURL, base());
  EXPECT_EQ(credentials.email, QString::fromLatin1(kEmail));
  // The pairing request is the first one the service logged. It carries no Authorization header
  // because the client holds nothing yet.
  const auto sent = service.requests().at(0);
  EXPECT_EQ(sent.target, "/api/v1/pair");
  EXPECT_EQ(sent.authorization, "");
  EXPECT_EQ(sent.contentType, "application/json");
  // Compared as JSON, so field order is free, but exactly these four fields must be sent,
  // including the platform the client reports.
  EXPECT_EQ(jsonOf(sent.body),
            QJsonObject({{"email", kEmail}, {"password", kPassword},
                         {"device_name", "Ada's desk"}, {"platform", "linux"}}));
  // The device id must be the one the service assigned to the returned token.
  EXPECT_EQ(credentials.deviceID, qs(service.deviceId(credentials.token.toStdString())));

  // The second logged request comes from account(). No use() call comes in between, so the new
  // token is in effect at once.
  await(client.account());
  EXPECT_EQ(service.requests().at(1).authorization, "Bearer " + credentials.token.toStdString());
}

// Runs on the fixture's already-signed-in `server`, so the test can check that a failed pairing
// neither replaces nor clears the credentials it holds.
TEST_F(Pairing, WrongPasswordIsBadCredentialsAndKeepsTheHeldCredentials) {
  const auto failure = thrown<Server::Failure>(pairAda(server, "wrong"));
  EXPECT_EQ(failure.kind(), Kind::badCredentials);
  // The description is a fixed sentence, and it must not echo the password that was typed.
  EXPECT_EQ(failure.description(), u"That email and password did not match.");
  EXPECT_FALSE(failure.description().contains(u"wrong"));
  await(server.account());
  EXPECT_EQ(service.requests().back().authorization, "Bearer " + token);
}

// Each FailureCase row scripts one pairing answer and states the failure kind and text it must
// become.
class PairAnswer : public Pairing, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PairAnswer, MapsToItsFailure) {
  // Makes the service answer POST /api/v1/pair with the row's status and body.
  service.inject({"POST", "/api/v1/pair", GetParam().status, GetParam().body});
  const auto failure = thrown<Server::Failure>(pairAda(server));
  expectFailure(failure, GetParam());
}

// A 401 becomes badCredentials with a fixed sentence and ignores the server's "nope". A 409 is a
// refusal that passes the server's text through. A 429 with no body is a refusal described by its
// status line. A 413 and a 500 are server failures described by their status line, even when the
// 413 carries error text.
INSTANTIATE_TEST_SUITE_P(
    Server, PairAnswer,
    ::testing::Values(
        FailureCase{"UnauthorisedWithText", 401, R"({"error":"nope"})", Kind::badCredentials, QStringLiteral("That email and password did not match.")},
        FailureCase{"ConflictWithText", 409, R"({"error":"Too many devices."})", Kind::refused, QStringLiteral("Too many devices.")},
        FailureCase{"TooManyWithoutText", 429, "", Kind::refused, QStringLiteral("The server answered 429 Too Many Requests.")},
        FailureCase{"TooLarge", 413, R"({"error":"big"})", Kind::server, QStringLiteral("The server answered 413 Content Too Large.")},
        FailureCase{"ServerError", 500, "", Kind::server, QStringLiteral("The server answered 500 Internal Server Error.")}),
    rowName<FailureCase>);

// Each body is a 200 answer the client must reject: one with no token, one with an empty token,
// and one whose token holds CR LF, which would split the Authorization header line. clearFaults
// drops the previous iteration's injection, so only the current body is in play.
TEST_F(Pairing, PairingAnswerOfTheWrongShapeOrWithAnUnusableTokenIsADecodingError) {
  for (const char* body : {R"({"device_id":"d"})", R"({"device_id":"d","token":""})",
                           R"({"device_id":"d","token":"a\r\nX-Injected: 1"})"}) {
    service.clearFaults();
    service.inject({"POST", "/api/v1/pair", 200, body});
    EXPECT_THROW(await(pairAda(server)), DecodeError) << body;
  }
  await(server.account());  // the held credentials are untouched
  // The fixture's own token is still the one sent after all three rejected answers.
  EXPECT_EQ(service.requests().back().authorization, "Bearer " + token);
}

// Fixture for sign-up tests. Its helper fixes the password and device name and defaults to an
// address with no account, so only the start token and the email vary.
class SignUp : public ServerTest {
 protected:
  QCoro::Task<Server::Credentials> signUp(Server& client, const QString& startToken,
                                          const char* email = "new@example.com") {
    return client.signUp(base(), QString::fromLatin1(email), QStringLiteral("s3cret"), startToken,
                         QStringLiteral("Laptop"));
  }
};

// signUpStart is static and takes only the base address. It reports back the minimum wait the
// service was given, here 0.25 seconds. The wait goes back to zero before the sign-up is sent
// straight after the start.
TEST_F(SignUp, StartThenSignUpPairsTheNewAccount) {
  service.setSignUpWait(0.25);
  const auto start = await(Server::signUpStart(base()));
  EXPECT_EQ(start.min_seconds, 0.25);
  // The start request is sent with no content type and no token.
  EXPECT_EQ(service.requests().at(0).contentType, "");
  EXPECT_EQ(service.requests().at(0).authorization, "");
  service.setSignUpWait(0);
  Server client;
  const auto credentials = await(signUp(client, start.start_token));
  EXPECT_EQ(credentials.email, u"new@example.com");
  // The sign-up body is the second logged request. It must echo the start token exactly as
  // signUpStart returned it.
  const auto sent = jsonOf(service.requests().at(1).body);
  EXPECT_EQ(sent, QJsonObject({{"email", "new@example.com"}, {"password", "s3cret"},
                               {"start_token", start.start_token}, {"device_name", "Laptop"},
                               {"platform", "linux"}}));
  // collection() succeeding shows that the client adopted the new account's credentials.
  await(client.collection());
}

using tessalo::test::PrintTo;

// One scripted sign-up answer and the exact description it must give. The kind is always refused
// for these rows, so it is not part of the row.
struct SignUpStatus {
  const char* name;
  int status;
  std::string body;
  QString description;
};

class SignUpAnswer : public SignUp, public ::testing::WithParamInterface<SignUpStatus> {};

// Every scripted answer is refused, even a 200 that carries a device id and a token.
TEST_P(SignUpAnswer, IsRefusedWithItsText) {
  service.inject({"POST", "/api/v1/sign_up", GetParam().status, GetParam().body});
  const auto failure = thrown<Server::Failure>(signUp(server, QStringLiteral("t")));
  EXPECT_EQ(failure.kind(), Kind::refused);
  EXPECT_EQ(failure.description(), GetParam().description);
  // The fixture's own client keeps working after the refused sign-up.
  await(server.account());  // the held credentials are untouched
}

// A 202 means the sign-up is held. A non-empty message is passed through, an empty message gives
// an empty description, and a body that is not JSON gives a fixed thank-you sentence. A 401 uses
// the server's text when there is some, and the status line otherwise.
INSTANTIATE_TEST_SUITE_P(
    Server, SignUpAnswer,
    ::testing::Values(
        SignUpStatus{"OkIsNotCreated", 200, R"({"device_id":"d","token":"t"})", QStringLiteral("The server answered 200 OK.")},
        SignUpStatus{"UnauthorisedWithoutText", 401, "", QStringLiteral("The server answered 401 Unauthorized.")},
        SignUpStatus{"UnauthorisedWithText", 401, R"({"error":"Closed for now."})", QStringLiteral("Closed for now.")},
        SignUpStatus{"HeldWithEmptyMessage", 202, R"({"message":""})", QString()},
        SignUpStatus{"HeldWithMessage", 202, R"({"message":"We will write."})", QStringLiteral("We will write.")},
        SignUpStatus{"HeldWithoutJson", 202, "ok", QStringLiteral("Thanks. We'll email you when your account is ready.")},
        SignUpStatus{"ServerError", 503, "", QStringLiteral("The server answered 503 Service Unavailable.")}),
    rowName<SignUpStatus>);

// Both calls reuse one start token. The first, for the existing kEmail, is refused as a duplicate
// account. The second, for the default new address, is refused as expired, so the refused first
// attempt already used the token up.
TEST_F(SignUp, ExistingAccountAndUsedStartTokenAreRefusedWithTheServiceText) {
  const auto start = await(Server::signUpStart(base()));
  EXPECT_EQ(thrown<Server::Failure>(signUp(server, start.start_token, kEmail)).description(),
            u"There is already an account with this email.");
  EXPECT_EQ(thrown<Server::Failure>(signUp(server, start.start_token)).description(),
            u"This sign-up form has expired. Start again.");
}

// holdSignUps makes the service hold sign-ups with this message, which becomes the description
// unchanged.
TEST_F(SignUp, HeldSignUpIsRefusedWithTheServiceMessage) {
  service.holdSignUps("We will email you soon.");
  const auto start = await(Server::signUpStart(base()));
  EXPECT_EQ(thrown<Server::Failure>(signUp(server, start.start_token)).description(),
            u"We will email you soon.");
}

// The listener is destroyed when the block ends, so nothing should be listening on that port when
// signUpStart connects. The raw NetworkError is expected here, not a Server::Failure.
TEST_F(SignUp, StartAgainstNothingThrowsTheNetworkErrorItself) {
  int port = 0;
  {
    testing::RawPort closed(testing::RawPort::Behaviour::closeAtOnce);
    port = closed.port();
  }
  EXPECT_THROW(await(Server::signUpStart(QUrl(qs("http://127.0.0.1:" + std::to_string(port))))),
               NetworkError);
}

// The first injection has an empty text/plain body and is limited to one use. It gives the "could
// not be reached" fallback even though the status is 500. The second carries JSON error text,
// which is passed through unchanged.
TEST_F(SignUp, StartRefusalUsesTheServiceTextOrTheFallback) {
  service.inject({"GET", "/api/v1/sign_up", 500, "", "text/plain", {}, false, 1});
  EXPECT_EQ(thrown<Server::Failure>(Server::signUpStart(base())).description(),
            u"The server could not be reached. Check the connection and try again.");
  service.inject({"GET", "/api/v1/sign_up", 500, R"({"error":"Sign-ups are paused."})"});
  EXPECT_EQ(thrown<Server::Failure>(Server::signUpStart(base())).description(),
            u"Sign-ups are paused.");
}

// revoke is static and works from credentials alone. It sends a POST to sign_out with the bearer
// token and no body or content type. The fixture's server still holds that same token, so its next
// call gets notPaired once the service has dropped the token.
TEST_F(ServerTest, RevokeSignsTheTokenOutWithoutABody) {
  await(Server::revoke(credentials(token)));
  EXPECT_TRUE(service.revoked(token));
  const auto sent = service.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/api/v1/sign_out");
  EXPECT_EQ(sent.authorization, "Bearer " + token);
  EXPECT_EQ(sent.contentType, "");
  EXPECT_EQ(sent.body, "");
  EXPECT_EQ(thrown<Server::Failure>(server.collection()).kind(), Kind::notPaired);
}

// The service has already revoked the token, so the client's revoke must still succeed rather than
// report a failure.
TEST_F(ServerTest, RevokeOfAnAlreadyInvalidTokenSucceeds) {
  service.revoke(token);
  EXPECT_NO_THROW(await(Server::revoke(credentials(token))));
}

// For sign_out, 429, 413 and 500 all become server failures that carry their status. Authorised
// operations instead map 429 and 413 to refusals.
TEST_F(ServerTest, RevokeRefusalsAreServerFailures) {
  for (const int status : {429, 413, 500}) {
    service.clearFaults();
    service.inject({"POST", "/api/v1/sign_out", status, R"({"error":"later"})"});
    const auto failure = thrown<Server::Failure>(Server::revoke(credentials(token)));
    EXPECT_EQ(failure.kind(), Kind::server) << status;
    EXPECT_EQ(failure.status(), status);
  }
}

}  // namespace
}  // namespace tessalo::test
