// The keychain against a real Secret Service. keyring.sh runs the "Keyring" tests inside a
// private D-Bus session with a throwaway, unlocked keyring, and the "NoKeyring" tests with no
// session bus at all.
#include "foundation/FlightRecorder.h"
#include "store/Keychain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessalo {
namespace {

const QString kService = QStringLiteral("app.tessalo.credentials.integration-test");
const QString kCurrent = QLatin1String(Keychain::currentAccount);
const QString kPending = QLatin1String(Keychain::pendingRevocationAccount);

class KeyringTest : public ::testing::Test {
 protected:
  void TearDown() override {
    keychain_.remove(kCurrent);
    keychain_.remove(kPending);
  }

  QTemporaryDir folder_;
  FlightRecorder recorder_{folder_.path(), nullptr};
  SecretServiceKeychain keychain_{recorder_, kService};
};

TEST_F(KeyringTest, WrittenItemsReadBackAndReplaceInPlace) {
  const QByteArray first = R"({"baseURL":"https://a.example","deviceID":"d","token":"t1"})";
  const QByteArray second = QByteArray("\x00\xff binary \n", 11);
  ASSERT_EQ(keychain_.write(first, kCurrent), 0);
  EXPECT_EQ(keychain_.read(kCurrent), first);
  ASSERT_EQ(keychain_.write(second, kCurrent), 0);
  EXPECT_EQ(keychain_.read(kCurrent), second);
  EXPECT_FALSE(keychain_.read(kPending));
  EXPECT_TRUE(recorder_.events().isEmpty());
}

TEST_F(KeyringTest, AccountsAndServicesAreKeptApart) {
  ASSERT_EQ(keychain_.write("current", kCurrent), 0);
  ASSERT_EQ(keychain_.write("pending", kPending), 0);
  SecretServiceKeychain other(recorder_, kService + QStringLiteral(".other"));
  EXPECT_FALSE(other.read(kCurrent));
  EXPECT_EQ(keychain_.read(kCurrent), QByteArray("current"));
  EXPECT_EQ(keychain_.read(kPending), QByteArray("pending"));
}

TEST_F(KeyringTest, DeleteRemovesTheItemAndMissingItemsAreNoError) {
  ASSERT_EQ(keychain_.write("gone soon", kPending), 0);
  keychain_.remove(kPending);
  EXPECT_FALSE(keychain_.read(kPending));
  keychain_.remove(kPending);
  EXPECT_FALSE(keychain_.read(kPending));
}

TEST(NoKeyringTest, WithoutASecretServiceWritesFailAndNothingIsStoredElsewhere) {
  QTemporaryDir folder;
  FlightRecorder recorder(folder.path(), nullptr);
  SecretServiceKeychain keychain(recorder, kService);
  const int status = keychain.write("secret", kCurrent);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(keychain.read(kCurrent));
  const auto events = recorder.events();
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].detail, QStringLiteral("keychain write for current failed: %1").arg(status));
}

}  // namespace
}  // namespace tessalo

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
