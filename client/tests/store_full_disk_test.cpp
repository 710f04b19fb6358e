// A disk that fills while Tessalo runs: the failure names its cause in words, the change stays in
// memory, a failed write is tried again by itself until space comes back, quitting tells what it
// would lose, and a backup copy that cannot be made does not stop the collection being written.
// The full disk is a real one: a small file system mounted over the data folder.
#include "FullDisk.h"
#include "StoreFixture.h"

#include "foundation/SafeFile.h"

#include <QBuffer>

namespace tessalo::test {
namespace {

const QString kFull = QStringLiteral("could not be written (the disk is full).");

class FullDiskTest : public StoreTest {
 protected:
  void SetUp() override {
    if (disk.refused) GTEST_SKIP() << disk.refused->toStdString();
  }

  // One deck of three cards and no answers, written before the store opens it.
  void writeCollection() { threeCards().save(storage_); }
  LocalCollection onDisk() { return LocalCollection::open(storage_, clockMs).first; }

  FullDisk disk{storage_.folder};
};

TEST_F(FullDiskTest, AFailedWriteSaysWhyInWords) {
  const QString file = path(QStringLiteral("notes.json"));
  struct Row {
    const char* name;
    qsizetype bytes;  // a small file fails only when it is finished, a large one while written
    bool readOnly;
    QString cause;
  };
  const Row rows[] = {
      {"small file, full disk", 100, false, QStringLiteral("the disk is full")},
      {"large file, full disk", 200'000, false, QStringLiteral("the disk is full")},
      {"read-only disk", 100, true, QStringLiteral("the disk it is on is read-only")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.readOnly) {
      ASSERT_TRUE(disk.readOnly(true));
    } else {
      disk.fill();
    }
    EXPECT_EQ(writeWholeFile(file, QByteArray(row.bytes, 'a')),
              QStringLiteral("The file notes.json could not be written (%1).").arg(row.cause));
    EXPECT_FALSE(QFile::exists(file));
    disk.readOnly(false);
    disk.empty();
    EXPECT_EQ(writeWholeFile(file, QByteArray(row.bytes, 'a')), std::nullopt);
    QFile::remove(file);
  }
}

// A copy saved where the user chose (an export) fails the same way and leaves the file there whole.
TEST_F(FullDiskTest, ACopyOnAFullDiskLeavesTheFileThereWhole) {
  write(QStringLiteral("Tessalo.apkg"), "the export of yesterday");
  disk.fill();
  QBuffer source;
  source.setData(QByteArray(100, 'p'));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  EXPECT_EQ(saveCopy(source, path(QStringLiteral("Tessalo.apkg"))), QStringLiteral("the disk is full"));
  EXPECT_EQ(read(QStringLiteral("Tessalo.apkg")), "the export of yesterday");
}

TEST_F(FullDiskTest, AnAnswerOnAFullDiskIsWrittenOnceSpaceComesBackWithoutAnotherChange) {
  writeCollection();
  const QByteArray before = read(QStringLiteral("collection.json"));
  auto store = makeStore();
  disk.fill();
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  store->flushSaves();
  // The first save of a launch copies the file first; that copy fails as well, and the message
  // names the file whose failure loses the answer.
  EXPECT_TRUE(store->saveError().startsWith(QStringLiteral("Your answers are not being saved: ")));
  EXPECT_TRUE(store->saveError().endsWith(QStringLiteral("collection.json ") + kFull)) << store->saveError().toStdString();
  EXPECT_EQ(read(QStringLiteral("collection.json")), before);

  disk.empty();
  waitUntil([&] { return store->saveError().isNull(); });
  EXPECT_EQ(onDisk().reviews, store->localCollection().reviews);
  EXPECT_EQ(onDisk().reviews.size(), 1);
  EXPECT_EQ(kinds().count(QStringLiteral("save.failed")), 1) << "tries that fail alike are not recorded again";
}

TEST_F(FullDiskTest, QuittingOnAFullDiskTellsWhatIsLostAndWritesItOnceSpaceComesBack) {
  writeCollection();
  auto store = makeStore();
  disk.fill();
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  ASSERT_TRUE(store->answer(kCards[1], 1, 1));
  ASSERT_TRUE(store->addDeck(QStringLiteral("Nouns"), std::nullopt));

  const auto lost = store->lastTry();
  ASSERT_TRUE(lost.has_value());
  EXPECT_EQ(lost->answers, 2);
  EXPECT_TRUE(lost->otherChanges);
  EXPECT_FALSE(lost->signedIn);
  EXPECT_EQ(lost->reason, QStringLiteral("The file collection.json ") + kFull);
  EXPECT_TRUE(onDisk().reviews.isEmpty());

  disk.empty();
  EXPECT_EQ(store->lastTry(), std::nullopt);
  store.reset();
  EXPECT_EQ(onDisk().reviews.size(), 2);
  EXPECT_EQ(onDisk().decks.size(), 2);
}

TEST_F(FullDiskTest, AnEditAloneIsWhatQuittingWouldLose) {
  writeCollection();
  auto store = makeStore();
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  EXPECT_EQ(store->lastTry(), std::nullopt);
  disk.fill();
  store->updateDeck(kDeck, QStringLiteral("Irregular verbs"), std::nullopt);
  const auto lost = store->lastTry();
  ASSERT_TRUE(lost.has_value());
  EXPECT_EQ(lost->answers, 0) << "the answer before is on disk";
  EXPECT_TRUE(lost->otherChanges);
}

TEST_F(FullDiskTest, TheSignedInCopyOnAFullDiskIsWrittenOnceSpaceComesBack) {
  auto store = signedInStore();
  store->flushSaves();
  ASSERT_TRUE(store->saveError().isNull());
  disk.fill();
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  store->flushSaves();
  EXPECT_TRUE(store->saveError().startsWith(QStringLiteral("Your answers are not being saved on this device: ")));
  EXPECT_TRUE(store->saveError().endsWith(kFull)) << store->saveError().toStdString();
  const auto lost = store->lastTry();
  ASSERT_TRUE(lost.has_value());
  EXPECT_EQ(lost->answers, 1);
  EXPECT_TRUE(lost->signedIn);
  EXPECT_TRUE(PairedCache::load(storedCredentials().deviceID, storage_)->pending.isEmpty());

  disk.empty();
  waitUntil([&] { return store->saveError().isNull(); });
  EXPECT_EQ(store->lastTry(), std::nullopt);
  EXPECT_EQ(PairedCache::load(storedCredentials().deviceID, storage_)->pending, store->pending());
  EXPECT_EQ(store->pending().size(), 1);
}

// The same without a disk to fill, so that it runs wherever the tests do: a folder in the file's
// place fails the write until it goes.
class WriteAgainTest : public StoreTest {};

TEST_F(WriteAgainTest, AFailedWriteIsTriedAgainWithoutAnotherChange) {
  threeCards().save(storage_);
  auto store = makeStore();
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("collection.json"))));
  ASSERT_TRUE(QDir(storage_.folder).mkdir(QStringLiteral("collection.json")));
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  store->flushSaves();
  ASSERT_FALSE(store->saveError().isNull());
  ASSERT_TRUE(QDir(storage_.folder).rmdir(QStringLiteral("collection.json")));
  waitUntil([&] { return store->saveError().isNull(); });
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 1);
}

TEST_F(WriteAgainTest, ABackupCopyThatCannotBeWrittenLeavesTheCollectionWritten) {
  threeCards().save(storage_);
  const QString backup = QStringLiteral("collection.json.bak");
  ASSERT_TRUE(QDir(storage_.folder).mkdir(backup));
  auto store = makeStore();
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  store->flushSaves();
  EXPECT_TRUE(store->saveError().isNull()) << store->saveError().toStdString();
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 1);
  EXPECT_TRUE(recorded().contains(
      QStringLiteral("collection: no backup copy: The file collection.json.bak could not be written (it is a folder).")))
      << recorded().join(u'\n').toStdString();

  // The next save makes the copy it could not make before: of the file as it stands.
  ASSERT_TRUE(QDir(storage_.folder).rmdir(backup));
  const QByteArray written = read(QStringLiteral("collection.json"));
  ASSERT_TRUE(store->answer(kCards[1], 3, 1));
  store->flushSaves();
  EXPECT_EQ(read(backup), written);
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 2);
}

}  // namespace
}  // namespace tessalo::test
