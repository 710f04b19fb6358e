// The keychain against a real Secret Service. keyring.sh runs the "Keyring" tests inside a
// private D-Bus session with a throwaway, unlocked keyring, and the "NoKeyring" tests with no
// session bus at all. What a keychain holds is checked with a second one that reads it afresh from
// the keyring, since the first answers from what it wrote.
#include "foundation/FlightRecorder.h"
#include "store/Keychain.h"
#include "tests/Await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessalo {
namespace {

using test::await;

const QString kService = QStringLiteral("app.tessalo.credentials.integration-test");
const QString kCurrent = QLatin1String(Keychain::currentAccount);
const QString kPending = QLatin1String(Keychain::pendingRevocationAccount);

// A keychain of the service that has read both accounts from the keyring.
std::unique_ptr<SecretServiceKeychain> primed(FlightRecorder& recorder, const QString& service = kService) {
  auto keychain = std::make_unique<SecretServiceKeychain>(recorder, service);
  await(keychain->prime({kCurrent, kPending}));
  return keychain;
}

class KeyringTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Ending a keychain lets the calls made on it reach the keyring first.
    auto keychain = primed(recorder_);
    keychain->remove(kCurrent);
    keychain->remove(kPending);
  }

  QTemporaryDir folder_;
  FlightRecorder recorder_{folder_.path(), nullptr};
};

TEST_F(KeyringTest, WrittenItemsReadBackAndReplaceInPlace) {
  const QByteArray first = R"({"baseURL":"https://a.example","deviceID":"d","token":"t1"})";
  const QByteArray second = QByteArray("\x00\xff binary \n", 11);
  auto keychain = primed(recorder_);
  ASSERT_EQ(await(keychain->writeAnswered(first, kCurrent)), 0);
  EXPECT_EQ(keychain->read(kCurrent), first);
  EXPECT_EQ(primed(recorder_)->read(kCurrent), first);
  ASSERT_EQ(await(keychain->writeAnswered(second, kCurrent)), 0);
  EXPECT_EQ(keychain->read(kCurrent), second);
  const auto afresh = primed(recorder_);
  EXPECT_EQ(afresh->read(kCurrent), second);
  EXPECT_FALSE(afresh->read(kPending));
  EXPECT_TRUE(afresh->answered(kPending));
  EXPECT_TRUE(afresh->trouble(kPending).isEmpty());
  EXPECT_EQ(afresh->mainThreadWaits(), 0);
  EXPECT_TRUE(recorder_.events().isEmpty());
}

TEST_F(KeyringTest, AccountsAndServicesAreKeptApart) {
  {
    auto keychain = primed(recorder_);
    EXPECT_EQ(keychain->write("current", kCurrent), 0);
    EXPECT_EQ(keychain->write("pending", kPending), 0);
  }
  EXPECT_FALSE(primed(recorder_, kService + QStringLiteral(".other"))->read(kCurrent));
  const auto afresh = primed(recorder_);
  EXPECT_EQ(afresh->read(kCurrent), QByteArray("current"));
  EXPECT_EQ(afresh->read(kPending), QByteArray("pending"));
}

// The calls reach the keyring in the order they were made, also when the keychain ends at once.
TEST_F(KeyringTest, DeleteRemovesTheItemAndMissingItemsAreNoError) {
  {
    auto keychain = primed(recorder_);
    keychain->write("gone soon", kPending);
    keychain->remove(kPending);
    EXPECT_FALSE(keychain->read(kPending));
    keychain->remove(kPending);
  }
  const auto afresh = primed(recorder_);
  EXPECT_FALSE(afresh->read(kPending));
  EXPECT_TRUE(afresh->answered(kPending));
}

TEST(NoKeyringTest, WithoutASecretServiceWritesFailAndNothingIsStoredElsewhere) {
  QTemporaryDir folder;
  FlightRecorder recorder(folder.path(), nullptr);
  auto keychain = primed(recorder);
  EXPECT_FALSE(keychain->read(kCurrent));
  EXPECT_FALSE(keychain->answered(kCurrent));
  // No keyring at all is no reason for a notice at every start.
  EXPECT_TRUE(keychain->trouble(kCurrent).isEmpty());
  const auto before = recorder.events().size();
  const int status = await(keychain->writeAnswered("secret", kCurrent));
  EXPECT_NE(status, 0);
  EXPECT_FALSE(keychain->read(kCurrent));
  const auto events = recorder.events();
  ASSERT_EQ(events.size(), before + 1);
  EXPECT_EQ(events.last().detail, QStringLiteral("keychain write for current failed: %1").arg(status));
}

// Reading an account that was never read ahead waits on the keyring; on the main thread that is
// the fault that once kept the window away, so it is counted and recorded.
TEST(NoKeyringTest, AReadThatWaitsOnTheMainThreadIsRecorded) {
  QTemporaryDir folder;
  FlightRecorder recorder(folder.path(), nullptr);
  SecretServiceKeychain keychain(recorder, kService);
  EXPECT_FALSE(keychain.answered(kCurrent)) << "not asked yet is not an answer";
  EXPECT_FALSE(keychain.read(kCurrent));
  EXPECT_EQ(keychain.mainThreadWaits(), 1);
  ASSERT_FALSE(recorder.events().isEmpty());
  EXPECT_EQ(recorder.events().first().kind, QStringLiteral("keychain.blocked"));
  EXPECT_FALSE(keychain.read(kCurrent));  // answered from what was read
  EXPECT_EQ(keychain.mainThreadWaits(), 1);
}

}  // namespace
}  // namespace tessalo

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
