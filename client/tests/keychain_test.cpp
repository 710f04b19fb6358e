/*
 * Checks how the keychain picks its service name from an identity, and how a keychain held in
 * memory handles refused writes, stored credentials and damaged items. The parameterized rows map
 * each identity to its expected service. The fixture builds a flight recorder in a temporary
 * folder and gives it to the memory keychain, so each test reads the recorder's events to see what
 * was reported.
 */
#include "foundation/FlightRecorder.h"
#include "MemoryKeychain.h"
#include "ServerFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessalo {
namespace {

// One row of the service table: name labels the test through PrintTo, identity is the input and
// service is the expected result.
struct ServiceCase {
  const char* name;
  const char* identity;
  const char* service;
  friend void PrintTo(const ServiceCase& row, std::ostream* out) { *out << row.name; }
};

class KeychainService : public ::testing::TestWithParam<ServiceCase> {};

// As the rows show, only a trailing .dev or .updatetest changes the service, and the suffix at the
// very end decides. The empty identity and a .dev in the middle both give the released service.
TEST_P(KeychainService, DevelopmentAndUpdateTestBuildsKeepTheirOwnItems) {
  EXPECT_EQ(Keychain::serviceFor(QString::fromUtf8(GetParam().identity)), QString::fromUtf8(GetParam().service));
}

INSTANTIATE_TEST_SUITE_P(
    Identities, KeychainService,
    ::testing::Values(ServiceCase{"Released", "app.tessalo.Tessalo", "app.tessalo.credentials"},
                      ServiceCase{"None", "", "app.tessalo.credentials"},
                      ServiceCase{"Development", "app.tessalo.Tessalo.dev", "app.tessalo.credentials.dev"},
                      ServiceCase{"UpdateTest", "app.tessalo.Tessalo.updatetest", "app.tessalo.credentials.updatetest"},
                      ServiceCase{"DevWinsOverUpdateTest", "app.tessalo.updatetest.dev", "app.tessalo.credentials.dev"},
                      ServiceCase{"DevOnlyAtTheEnd", "app.tessalo.dev.Tessalo", "app.tessalo.credentials"}),
    test::rowName<ServiceCase>);

class KeychainTest : public ::testing::Test {
 protected:
  QTemporaryDir folder_;
  // Declared after folder_, so the temporary folder exists before the recorder is built on its
  // path. Members initialize in declaration order, so keychain_ likewise gets a built recorder.
  FlightRecorder recorder_{folder_.path(), nullptr};
  test::MemoryKeychain keychain_{recorder_};
};

// A nonzero refuseWrites makes the write return that status. The earlier value must stay, and
// exactly one error event must name the account as current and the status 5.
TEST_F(KeychainTest, RefusedWriteIsRecordedWithItsStatusAndKeepsTheEarlierValue) {
  ASSERT_EQ(keychain_.write("first", QLatin1String(Keychain::currentAccount)), 0);
  keychain_.refuseWrites = 5;
  EXPECT_EQ(keychain_.write("second", QLatin1String(Keychain::currentAccount)), 5);

  EXPECT_EQ(keychain_.read(QLatin1String(Keychain::currentAccount)), QByteArray("first"));
  const auto events = recorder_.events();
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].kind, QStringLiteral("keychain"));
  EXPECT_EQ(events[0].level, QStringLiteral("error"));
  EXPECT_EQ(events[0].detail, QStringLiteral("keychain write for current failed: 5"));
}

// Removing an item twice, the second time when it is already gone, must record no event, and a
// later read gives nothing.
TEST_F(KeychainTest, SuccessfulWritesRecordNothing) {
  keychain_.write("a", QLatin1String(Keychain::pendingRevocationAccount));
  keychain_.remove(QLatin1String(Keychain::pendingRevocationAccount));
  keychain_.remove(QLatin1String(Keychain::pendingRevocationAccount));
  EXPECT_TRUE(recorder_.events().isEmpty());
  EXPECT_FALSE(keychain_.read(QLatin1String(Keychain::pendingRevocationAccount)));
}

// The stored bytes are parsed back to check the JSON keys, which QJsonObject::keys lists sorted.
// Writing to the pending-revocation account must leave current empty.
TEST_F(KeychainTest, CredentialsAreKeptAsTheirJson) {
  wire::Credentials credentials{QUrl(QStringLiteral("https://tessalo.example:8443/")),
                                QStringLiteral("0b6d9a52-8a4c-4e8e-9d43-2f7f3c1d5e60"), QStringLiteral("tok"),
                                QStringLiteral("ada@example.com")};
  ASSERT_EQ(keychain_.writeCredentials(credentials, QLatin1String(Keychain::pendingRevocationAccount)), 0);
  const QJsonObject stored =
      QJsonDocument::fromJson(keychain_.items.value(QLatin1String(Keychain::pendingRevocationAccount))).object();
  EXPECT_EQ(stored.keys(), (QStringList{QStringLiteral("baseURL"), QStringLiteral("deviceID"), QStringLiteral("email"),
                                        QStringLiteral("token")}));

  const auto read = keychain_.pendingRevocation();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->baseURL, credentials.baseURL);
  EXPECT_EQ(read->deviceID, credentials.deviceID);
  EXPECT_EQ(read->token, credentials.token);
  EXPECT_EQ(read->email, credentials.email);
  EXPECT_FALSE(keychain_.current());
}

TEST_F(KeychainTest, DamagedCredentialsReadAsSignedOut) {
  // Each entry breaks one rule: not JSON, a missing token, a relative base URL, and a token that
  // is a number. Every one must read as no credentials.
  const char* damaged[] = {
      "not json",
      R"({"baseURL":"https://a.example","deviceID":"d"})",
      R"({"baseURL":"relative/path","deviceID":"d","token":"t"})",
      R"({"baseURL":"https://a.example","deviceID":"d","token":7})",
  };
  for (const char* bytes : damaged) {
    // insert replaces the earlier value of the same account, so each pass tests one damaged item
    // alone.
    keychain_.items.insert(QLatin1String(Keychain::currentAccount), QByteArray(bytes));
    EXPECT_FALSE(keychain_.current()) << bytes;
  }
}

}  // namespace
}  // namespace tessalo
