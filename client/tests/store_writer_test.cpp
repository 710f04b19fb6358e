// The collection file and the signed-in copy are written by the store's writer thread: a burst
// of changes ends with the newest state on disk in fewer writes, failures come back as the save
// message, the first save of a launch keeps the backup, and whatever reads the files (sign-in,
// export, sign-out) finds every change written.
#include "StoreFixture.h"

#include "foundation/JsonCoding.h"
#include "foundation/SafeFile.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace tessalo::test {
namespace {

class WriterTest : public StoreTest {
 protected:
  // One deck of three cards, no answers.
  void writeCollection() {
    LocalCollection collection = threeCards();
    collection.save(storage_);
  }
};

TEST_F(WriterTest, ABurstOfAnswersEndsWithTheNewestStateInFewerWrites) {
  writeCollection();
  auto store = makeStore();
  const int before = store->writer().writes();
  constexpr int kAnswers = 40;
  for (int i = 0; i < kAnswers; ++i) ASSERT_TRUE(store->answer(kCards[i % 2], 3, 1));
  store->flushSaves();
  const int writes = store->writer().writes() - before;
  EXPECT_GE(writes, 1);
  EXPECT_LT(writes, kAnswers);
  const auto onDisk = LocalCollection::open(storage_, clockMs).first;
  EXPECT_EQ(onDisk.reviews, store->localCollection().reviews);
  EXPECT_EQ(onDisk.reviews.size(), kAnswers);
}

// Each save after the first copies the answers the file already held and encodes the ones since;
// the file after every one of them is still the one Qt's writing makes of the collection.
TEST_F(WriterTest, SavesAfterAnswersWriteWhatQtWrites) {
  LocalCollection collection = threeCards();
  for (int n = 0; n < 2 * Server::Reviews::blockSize + 10; ++n) {
    collection.reviews.append(Server::Review{QStringLiteral("r%1").arg(n), kCards[n % 3], clockMs - 1'000'000 + n, 3,
                                             1000, collection.deviceID});
  }
  collection.save(storage_);
  auto store = makeStore();
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j <= i; ++j) ASSERT_TRUE(store->answer(kCards[(i + j) % 3], 1 + j % 4, 1));
    store->flushSaves();
    ASSERT_EQ(read(QStringLiteral("collection.json")).toStdString(),
              json::encodeWithQt(store->localCollection()).toStdString())
        << "after round " << i;
  }
}

// Killed while answering quickly, with the writer saving a file of thousands of answers: what is on
// disk afterwards reads, and holds every answer it held before, in order.
TEST_F(WriterTest, KilledWhileAnsweringTheFileReadsAndKeepsWhatItHeld) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LocalCollection collection = threeCards();
  QList<Server::Review> held;
  for (int n = 0; n < 20'000; ++n) {
    held.append(Server::Review{QStringLiteral("0000%1-0000-4000-8000-000000000000").arg(n, 4, 16, QLatin1Char('0')),
                               kCards[n % 3], clockMs - 1'000'000 + n, 3, 1000, collection.deviceID});
  }
  collection.reviews = held;
  collection.save(storage_);

  EXPECT_EXIT(
      {
        auto store = makeStore();
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          ::kill(::getpid(), SIGKILL);
        }).detach();
        for (int i = 0;; ++i) {
          store->answer(kCards[i % 3], 3, 1);
          QCoreApplication::processEvents();
        }
      },
      ::testing::KilledBySignal(SIGKILL), "");

  const auto [onDisk, how] = LocalCollection::open(storage_, clockMs);
  ASSERT_EQ(how.outcome, LocalCollection::Opened::Outcome::loaded) << how.reason.toStdString();
  ASSERT_GE(onDisk.reviews.size(), held.size());
  EXPECT_EQ(onDisk.reviews.mid(0, held.size()), Server::Reviews(held));
}

TEST_F(WriterTest, AnEditIsOnDiskOnceTheEventLoopRunsWithoutAFlush) {
  writeCollection();
  auto store = makeStore();
  ASSERT_TRUE(store->addDeck(QStringLiteral("Nouns"), std::nullopt));
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  waitUntil([&] { return store->writer().idle(); });
  const LocalCollection onDisk = json::decode<LocalCollection>(readWholeFile(path(QStringLiteral("collection.json"))));
  EXPECT_EQ(onDisk.decks.size(), 2);
  EXPECT_EQ(onDisk.reviews.size(), 1);
}

TEST_F(WriterTest, AFailedWriteReachesTheSaveMessageThroughTheEventLoopAndKeepsTheAnswer) {
  writeCollection();
  auto store = makeStore();
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("collection.json"))));
  ASSERT_TRUE(QDir(storage_.folder).mkdir(QStringLiteral("collection.json")));
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  waitUntil([&] { return !store->saveError().isEmpty(); });
  EXPECT_TRUE(store->saveError().startsWith(QStringLiteral("Your answers are not being saved: ")));
  EXPECT_EQ(kinds().count(QStringLiteral("save.failed")), 1);
  EXPECT_EQ(store->localCollection().reviews.size(), 1);
  ASSERT_TRUE(QDir(storage_.folder).rmdir(QStringLiteral("collection.json")));
  ASSERT_TRUE(store->answer(kCards[1], 3, 1));
  waitUntil([&] { return store->saveError().isNull(); });
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 2);
}

TEST_F(WriterTest, TheFirstWriteOfALaunchKeepsTheFileBeforeIt) {
  writeCollection();
  const QByteArray original = readWholeFile(path(QStringLiteral("collection.json")));
  auto store = makeStore();
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  ASSERT_TRUE(store->answer(kCards[1], 3, 1));
  store->flushSaves();
  EXPECT_EQ(readWholeFile(path(QStringLiteral("collection.json.bak"))), original);
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 2);
}

TEST_F(WriterTest, ABlockedSaveStaysBlocked) {
  write(QStringLiteral("collection.json"), "{broken");
  // The name it would be set aside under is taken, so the unreadable file stays in place.
  write(QStringLiteral("collection.unreadable-") +
            QDateTime::fromMSecsSinceEpoch(clockMs).toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json"),
        "taken");
  auto store = makeStore();
  ASSERT_TRUE(store->savesBlocked());
  ASSERT_TRUE(store->addDeck(QStringLiteral("Nouns"), std::nullopt));
  store->flushSaves();
  EXPECT_EQ(readWholeFile(path(QStringLiteral("collection.json"))), QByteArray("{broken"));
  EXPECT_TRUE(store->saveError().startsWith(QStringLiteral("Changes are not being saved")));
  EXPECT_EQ(store->writer().writes(), 0);
}

TEST_F(WriterTest, SignInHandsOverEveryAnswerJustGiven) {
  service.addAccount("bo@example.com", kPassword, "Bo");
  writeCollection();
  auto store = makeStore();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  await(store->signIn(baseUrl(), QStringLiteral("bo@example.com"), QString::fromLatin1(kPassword)));
  ASSERT_TRUE(store->signInError().isNull()) << store->signInError().toStdString();
  EXPECT_EQ(lastDetail(QStringLiteral("handover")), QStringLiteral("0 pictures, 1 decks, 3 cards sent; 5 answers queued"));
}

TEST_F(WriterTest, ExportStartsWithEveryChangeWritten) {
  writeCollection();
  auto store = makeStore();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  auto exporting = store->exportFile(std::nullopt);
  EXPECT_TRUE(store->writer().idle());
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 5);
  Store::discardExport(await(std::move(exporting)));
}

TEST_F(WriterTest, SignOutLeavesNoSignedInCopyBehindAndKeepsTheUnsentAnswer) {
  auto store = signedInStore();
  const QString deviceID = storedCredentials().deviceID;
  const QString cardID = store->cards().first().id;
  ASSERT_TRUE(store->answer(cardID, 3, 1));
  ASSERT_TRUE(store->answer(cardID, 4, 1));
  store->signOut();
  // A write of the old copy still on its way would bring the removed file back.
  QCoreApplication::processEvents();
  store->flushSaves();
  EXPECT_FALSE(QFile::exists(*PairedCache::fileURL(deviceID, storage_)));
  EXPECT_TRUE(lastDetail(QStringLiteral("signout")).endsWith(QStringLiteral(": 2 unsent answers kept for the next sign-in")));
  EXPECT_EQ(store->mode(), Store::Mode::local);
}

}  // namespace
}  // namespace tessalo::test
