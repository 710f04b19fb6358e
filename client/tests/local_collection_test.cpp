/*
 * Tests the collection file in several ways. Opening is tried with no file, with a good file and
 * with unreadable bytes. Saving is checked for backups, replacement that survives a crash, and
 * reuse of text from the file written before. Other tests cover how the answers' blocks are stored
 * and shared, deck and card edits, and the upload payload built from cards. Each test works in the
 * storage fixture's folder, reads and writes files there directly and checks the recorded
 * messages. The last test compares answers merged from a Qt list with the same records merged one
 * by one.
 */
#include "foundation/SafeFile.h"
#include "ServerFixture.h"
#include "StorageFixture.h"
#include "store/LocalCollection.h"
#include "store/OpenCollection.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "RecordBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace tessalo {
namespace {

// The clock the collection is given: edits and set-aside names take their time from it.
constexpr qint64 kNow = 1'765'432'100'000;

// Matches a lowercase version-4 UUID: the version digit is 4 and the variant digit is one of 8, 9,
// a or b. It checks generated device and deck ids.
const QRegularExpression kLowerUuid(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

using test::card;

// Builds a deck with only an id and a name; every optional member stays unset.
Server::Deck deck(const char* id, const char* name) {
  Server::Deck deck;
  deck.id = QString::fromUtf8(id);
  deck.name = QString::fromUtf8(name);
  return deck;
}

// One of everything the file holds, optional members included.
LocalCollection fullCollection() {
  // Languages d0 is the parent of French d1 through parent_id. The picture card carries a
  // 64-character media id, a note id and one shape, so every optional member is filled in
  // somewhere.
  LocalCollection collection;
  collection.deviceID = QStringLiteral("6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f");
  Server::Deck french = deck("d1", "French");
  french.language = QStringLiteral("fr");
  french.parent_id = QStringLiteral("d0");
  french.priority = QStringLiteral("first");
  french.new_cards_per_day = 12;
  french.updated_ms = 1'765'000'000'123;
  collection.decks = {deck("d0", "Languages"), french};
  Server::Card basic = card("c1", "d1", "basic");
  basic.front = QStringLiteral("le chat");
  basic.back = QStringLiteral("the cat \"quoted\"\n");
  basic.reversed = true;
  basic.pronunciation = QStringLiteral("/lə ʃa/");
  Server::Card picture = card("c2", "d1", "image_occlusion", 2);
  picture.media_id = QString(64, u'a');
  picture.note_id = QStringLiteral("n1");
  // Fields in the order ord, x, y, w, h, as the encoded upload names them. Each fraction is exact
  // in binary floating point, so a trip through text cannot alter it.
  picture.shapes = QList<Server::Card::Shape>{{2, 0.25, 0.5, 0.125, 0.0625}};
  picture.suspended = true;
  collection.cards = {basic, picture};
  // One answer on c1 by this device: id, card, time, rating 3, duration 4200 ms, device.
  collection.reviews = {{QStringLiteral("r1"), QStringLiteral("c1"), 1'765'000'000'000, 3, 4200,
                         collection.deviceID}};
  collection.config.parameters = QList<float>{0.212f, 1.2931f, 2.3065f};
  collection.config.tuned = true;
  // fittedAtReviews is optional; set here, it must be written, unlike in the empty collection of
  // the compact-file test.
  collection.fittedAtReviews = 412;
  return collection;
}

class LocalCollectionTest : public test::StorageTest {
 protected:
  using Outcome = LocalCollection::Opened::Outcome;

};

TEST_F(LocalCollectionTest, NoFileOpensFreshWithDefaultsAndWritesNothing) {
  // Opened{} compares equal, so a fresh open carries no reason and no kept path.
  const auto [collection, opened] = LocalCollection::open(storage_, kNow);
  EXPECT_EQ(opened, LocalCollection::Opened{});
  EXPECT_EQ(opened.outcome, Outcome::fresh);
  EXPECT_TRUE(collection.decks.isEmpty() && collection.cards.isEmpty() && collection.reviews.isEmpty());
  EXPECT_FLOAT_EQ(collection.config.desired_retention, 0.9f);
  EXPECT_EQ(collection.config.day_start_offset_min, 240);
  EXPECT_FALSE(collection.config.parameters);
  EXPECT_EQ(collection.config.tuned, false);
  EXPECT_EQ(collection.config.new_per_day, 30);
  EXPECT_FALSE(collection.fittedAtReviews);
  EXPECT_TRUE(kLowerUuid.match(collection.deviceID).hasMatch()) << collection.deviceID.toStdString();
  // Opening alone must not create the storage folder.
  EXPECT_FALSE(QDir(storage_.folder).exists());
}

TEST_F(LocalCollectionTest, EveryFieldSurvivesSaveAndOpen) {
  const LocalCollection saved = fullCollection();
  saved.save(storage_);
  const auto [opened, how] = LocalCollection::open(storage_, kNow);
  EXPECT_EQ(how.outcome, Outcome::loaded);
  // Comparing the encoded bytes also covers config, the device id and fittedAtReviews, which the
  // list comparisons below do not.
  EXPECT_EQ(json::encode(opened), json::encode(saved));
  EXPECT_EQ(opened.cards, saved.cards);
  EXPECT_EQ(opened.decks, saved.decks);
  EXPECT_EQ(opened.reviews, saved.reviews);
  EXPECT_EQ(opened.fittedAtReviews, 412u);
  EXPECT_TRUE(ownerOnly(path(QStringLiteral("collection.json"))));
}

TEST_F(LocalCollectionTest, FileIsCompactWithoutAbsentMembersAndIgnoresUnknownKeys) {
  LocalCollection collection;
  collection.save(storage_);
  const QByteArray bytes = read(QStringLiteral("collection.json"));
  // An empty collection saves compactly: no newline, no fittedAtReviews key and no null for any
  // absent optional member.
  EXPECT_FALSE(bytes.contains('\n'));
  EXPECT_FALSE(bytes.contains("fittedAtReviews"));
  EXPECT_FALSE(bytes.contains("null"));

  QJsonObject object = QJsonDocument::fromJson(bytes).object();
  // An unknown member must not make the file unreadable; the matching device id shows the rest was
  // still read.
  object.insert(QStringLiteral("comingLater"), QJsonObject{{QStringLiteral("x"), 1}});
  // toJson uses its indented format by default, so this also checks that a file that is not
  // compact still opens.
  write(QStringLiteral("collection.json"), QJsonDocument(object).toJson());
  const auto [opened, how] = LocalCollection::open(storage_, kNow);
  EXPECT_EQ(how.outcome, Outcome::loaded);
  EXPECT_EQ(opened.deviceID, collection.deviceID);
}

// One unreadable file: a name for the test output and the bytes written as collection.json.
struct UnreadableCase {
  const char* name;
  QByteArray bytes;
  friend void PrintTo(const UnreadableCase& row, std::ostream* out) { *out << row.name; }
};

class UnreadableCollection : public LocalCollectionTest, public ::testing::WithParamInterface<UnreadableCase> {};

// Every row must open as unreadable. The file is renamed to collection.unreadable- plus kNow in
// local time as yyyyMMdd-HHmmss. It is left as the only file, with its bytes unchanged. A fresh
// collection with a new device id is returned.
TEST_P(UnreadableCollection, IsSetAsideReportedAndNeverOverwritten) {
  write(QStringLiteral("collection.json"), GetParam().bytes);
  const auto [collection, opened] = LocalCollection::open(storage_, kNow);

  ASSERT_EQ(opened.outcome, Outcome::unreadable);
  EXPECT_FALSE(opened.reason.isEmpty());
  ASSERT_TRUE(opened.keptAt);
  EXPECT_EQ(QFileInfo(*opened.keptAt).fileName(),
            QStringLiteral("collection.unreadable-") +
                QDateTime::fromMSecsSinceEpoch(kNow).toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                QStringLiteral(".json"));
  EXPECT_EQ(files(), QStringList{QFileInfo(*opened.keptAt).fileName()});
  EXPECT_EQ(read(QFileInfo(*opened.keptAt).fileName()), GetParam().bytes);
  EXPECT_TRUE(collection.cards.isEmpty());
  EXPECT_NE(collection.deviceID, fullCollection().deviceID);
  // Two messages in this order: the reason first, then where the copy went.
  EXPECT_EQ(recorded(), (QStringList{QStringLiteral("collection: collection.json unreadable: ") + opened.reason,
                                     QStringLiteral("collection: set aside at ") + *opened.keptAt}));

  // The next save writes a new file beside the kept copy.
  collection.save(storage_);
  // The save writes collection.json anew, and the kept copy still holds the bytes it was set aside
  // with.
  EXPECT_EQ(read(QFileInfo(*opened.keptAt).fileName()), GetParam().bytes);
}

// Encodes the full collection; the rows below each break this in one way.
QByteArray goodBytes() { return json::encode(fullCollection()); }

QByteArray withoutKey(const char* key) {
  QJsonObject object = QJsonDocument::fromJson(goodBytes()).object();
  object.remove(QLatin1String(key));
  // Compact, so the only difference from a good file is the missing key.
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The rows cover cut-off JSON, text that is not JSON, an empty file, two missing required members,
// a shape of 2, and an array where the object belongs.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableCollection,
    ::testing::Values(
        UnreadableCase{"Truncated", goodBytes().left(goodBytes().size() / 2)},
        UnreadableCase{"NotJson", "collection, version 1"},
        UnreadableCase{"Empty", ""},
        UnreadableCase{"MissingDeviceID", withoutKey("deviceID")},
        UnreadableCase{"MissingConfig", withoutKey("config")},
        UnreadableCase{"FutureShape",
                       R"({"shape":2,"decks":{"d1":{"name":"French"}},"cards":{},"reviews":[],"config":{},"deviceID":"x"})"},
        UnreadableCase{"ListAtTheTop", "[]"}),
    test::rowName<UnreadableCase>);

// When the set-aside name for this second is taken, the move must not overwrite it. Open still
// reports unreadable, but with no keptAt; collection.json stays in place, and the last message
// says it could not be set aside.
TEST_F(LocalCollectionTest, SecondFileSetAsideInTheSameSecondStaysWhereItIs) {
  // Take the name of this second, so the move finds its name taken.
  write(QStringLiteral("collection.unreadable-") +
            QDateTime::fromMSecsSinceEpoch(kNow).toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json"),
        "earlier");
  write(QStringLiteral("collection.json"), "later");

  const auto [collection, opened] = LocalCollection::open(storage_, kNow);
  EXPECT_EQ(opened.outcome, Outcome::unreadable);
  EXPECT_FALSE(opened.keptAt);
  EXPECT_EQ(read(QStringLiteral("collection.json")), QByteArray("later"));
  EXPECT_TRUE(recorded().last().startsWith(QStringLiteral("collection: could not set aside ")));
  // Every other file in the folder must still hold the earlier copy's bytes.
  for (const QString& name : files()) {
    if (name != QStringLiteral("collection.json")) {
      EXPECT_EQ(read(name), QByteArray("earlier"));
    }
  }
}

// The first save copies the file it finds to collection.json.bak with owner-only permissions. A
// later save by the same collection leaves that backup as it was.
TEST_F(LocalCollectionTest, FirstSaveOfALaunchBacksUpTheFileItFindsAndLaterSavesDoNot) {
  write(QStringLiteral("collection.json"), "previous launch");
  LocalCollection collection;
  collection.save(storage_);
  EXPECT_EQ(read(QStringLiteral("collection.json.bak")), QByteArray("previous launch"));
  EXPECT_TRUE(ownerOnly(path(QStringLiteral("collection.json.bak"))));

  collection.addDeck(QStringLiteral("Later"), std::nullopt);
  collection.save(storage_);
  EXPECT_EQ(read(QStringLiteral("collection.json.bak")), QByteArray("previous launch"));
}

// With no file present the first save makes no backup, so the next save backs up what the first
// one wrote.
TEST_F(LocalCollectionTest, WithoutAFileTheSecondSaveBacksUpTheFirst) {
  LocalCollection collection;
  collection.save(storage_);
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("collection.json.bak"))));
  const QByteArray first = read(QStringLiteral("collection.json"));

  collection.addDeck(QStringLiteral("Second"), std::nullopt);
  collection.save(storage_);
  EXPECT_EQ(read(QStringLiteral("collection.json.bak")), first);
}

// The answers are encoded while the file is written, block by block and in pieces; whatever the
// answers' blocks look like after appends and edits, the file is the one Qt's writing makes. Saves
// that keep their text for the next copy what they can from the file written before, and write
// the same bytes.
TEST_F(LocalCollectionTest, SavesWriteWhatQtWritesWhateverTheAnswersBlocks) {
  // The step list runs twice. The first pass saves without SavedText. The second passes one
  // SavedText to every save, so each save can reuse text from the file written before.
  for (const bool keepingText : {false, true}) {
    SCOPED_TRACE(keepingText ? "keeping the text from one save to the next" : "encoding every answer");
    LocalCollection collection = fullCollection();
    SavedText saved;
    // Ids with a quote and a non-ASCII letter make the encoder escape and write UTF-8. at_ms is
    // kNow + n, which the removal steps below select on.
    const auto review = [&](qsizetype n) {
      return Server::Review{QStringLiteral("r%1 \"ü\"").arg(n), QStringLiteral("c1"), kNow + n, 3, 100, collection.deviceID};
    };
    // blockSize is the number of answers in one block of the reviews' storage. The steps below go
    // up to, into and across block ends.
    const qsizetype block = Server::Reviews::blockSize;
    const std::function<void()> steps[] = {
        [] {},
        [&] { collection.reviews.append(review(2)); },
        // Past a block, and past the runs of answers that one round of encoding threads takes.
        [&] {
          // 9 * block answers starting at 3 fill many whole blocks and leave a partial one at the
          // end.
          for (int n = 3; n < 3 + 9 * block; ++n) collection.reviews.append(review(n));
        },
        [&] { collection.addDeck(QStringLiteral("Neu \"ü\""), std::nullopt); },
        [&] { collection.reviews.append(review(10 * block)); },
        // An edit in the middle of a block, and one that empties a block.
        [&] { collection.reviews.removeIf([](const Server::Review& r) { return r.at_ms % 97 == 0; }); },
        [&] {
          // from is the time of the answer now at index block. The answers whose times fall within
          // 2 * block milliseconds from there are dropped.
          const qint64 from = collection.reviews[block].at_ms;
          collection.reviews.removeIf([&](const Server::Review& r) { return r.at_ms >= from && r.at_ms < from + 2 * block; });
        },
        [&] { collection.reviews.clear(); },
        [&] { collection.reviews.append(review(10)); },
        // Answers read from a file: one block taken over whole, then answers given after it.
        [&] {
          QList<Server::Review> read;
          // Assigning a plain QList replaces the answers as if they were read from a file. The
          // appends in the later steps then follow a block larger than blockSize.
          for (qsizetype n = 0; n < 3 * block + 5; ++n) read.append(review(n));
          collection.reviews = read;
        },
        [&] { collection.reviews.append(review(4 * block)); },
        [&] {
          for (qsizetype n = 4 * block + 1; n < 5 * block + 3; ++n) collection.reviews.append(review(n));
        },
        [&] { collection.reviews.removeIf([&](const Server::Review& r) { return r.at_ms == kNow + 1; }); },
    };
    // After every step the file on disk must equal what Qt's own JSON writer makes for the
    // collection.
    for (std::size_t step = 0; step < std::size(steps); ++step) {
      steps[step]();
      // nullptr keeps no text between saves.
      collection.save(storage_, keepingText ? &saved : nullptr);
      EXPECT_EQ(read(QStringLiteral("collection.json")).toStdString(), json::encodeWithQt(collection).toStdString())
          << "step " << step;
    }
  }
}

// A save that keeps its text leaves the next one to copy every settled block from the file it
// wrote: the text is taken from there, not made again. A file something else has changed since is
// not copied from, nor is the one it was replaced with read.
TEST_F(LocalCollectionTest, ASaveAfterAnswersCopiesTheEarlierAnswersFromTheFileItWrote) {
  const qsizetype block = Server::Reviews::blockSize;
  // Plain ids, so answer 0 appears in the file as the quoted text r0.
  const auto review = [](qsizetype n) {
    return Server::Review{QStringLiteral("r%1").arg(n), QStringLiteral("c1"), kNow + n, 3, 100, QStringLiteral("d")};
  };
  const auto collectionOf = [&](qsizetype answers) {
    LocalCollection collection = fullCollection();
    for (qsizetype n = 0; n < answers; ++n) collection.reviews.append(review(n));
    return collection;
  };
  // Rewrites the first answer's id in the file where it lies, keeping its size and time of change.
  const auto markInPlace = [&](const char* mark) {
    QFile file(path(QStringLiteral("collection.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    struct stat before {};
    ASSERT_EQ(::fstat(file.handle(), &before), 0);
    // Finds the first quoted r0 and overwrites the two characters after its opening quote with the
    // two-letter mark, so the file's size stays the same.
    const qsizetype at = file.readAll().indexOf("\"r0\"");
    ASSERT_GE(at, 0);
    file.seek(at + 1);
    file.write(mark, 2);
    ASSERT_TRUE(file.flush());
    // futimens takes the access time first, then the modification time. Putting both back hides
    // the write from any check that relies on times.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(file.handle(), times), 0);
  };

  {
    SCOPED_TRACE("the file as written");
    // 2 * block answers make two full blocks, both settled once the first save is done.
    LocalCollection collection = collectionOf(2 * block);
    SavedText saved;
    collection.save(storage_, &saved);
    markInPlace("x0");
    collection.reviews.append(review(2 * block));
    collection.save(storage_, &saved);
    const QByteArray written = read(QStringLiteral("collection.json"));
    // The mark survives into the second save only if the first block was copied from the file and
    // not encoded again.
    EXPECT_TRUE(written.contains("\"x0\"")) << "the first block was encoded again";
    // Size and the last 20 KiB still match Qt's encoding, so only the copied mark differs.
    EXPECT_EQ(written.size(), json::encodeWithQt(collection).size());
    EXPECT_TRUE(written.endsWith(json::encodeWithQt(collection).last(20 * 1024)));
  }
  {
    SCOPED_TRACE("the file changed by something else");
    LocalCollection collection = collectionOf(2 * block);
    SavedText saved;
    collection.save(storage_, &saved);
    markInPlace("x0");
    // A change of the file's time: the file is no longer what was written.
    QFile file(path(QStringLiteral("collection.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // An hour-old modification time makes the file differ from what was written. The next save
    // must encode everything, which drops the mark.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    file.close();
    collection.reviews.append(review(2 * block));
    collection.save(storage_, &saved);
    EXPECT_EQ(read(QStringLiteral("collection.json")), json::encodeWithQt(collection));
  }
  {
    SCOPED_TRACE("the file replaced by another");
    LocalCollection collection = collectionOf(2 * block);
    SavedText saved;
    collection.save(storage_, &saved);
    // An empty optional from writeWholeFile is the expected success. The file now holds {}, which
    // must not be copied from.
    ASSERT_EQ(writeWholeFile(path(QStringLiteral("collection.json")), QByteArray("{}")), std::nullopt);
    collection.reviews.append(review(2 * block));
    collection.save(storage_, &saved);
    // The whole file must equal Qt's encoding, so no text came from the replacement or from the
    // earlier file.
    EXPECT_EQ(read(QStringLiteral("collection.json")), json::encodeWithQt(collection));
  }
}

// A save works on a copy while the owner goes on answering: the copy shares the answers' blocks,
// and an answer appended afterwards copies none of the full ones, only the last block it writes
// into. The copy still reads as it was.
TEST_F(LocalCollectionTest, AnAnswerAfterASnapshotLeavesTheEarlierAnswersShared) {
  const qsizetype block = Server::Reviews::blockSize;
  const auto review = [](qsizetype n) {
    return Server::Review{QStringLiteral("r%1").arg(n), QStringLiteral("c1"), kNow + n, 3, 100, QStringLiteral("d")};
  };
  struct Case {
    const char* name;
    qsizetype opened;    // answers read from the file: one block taken over whole
    qsizetype answered;  // answers appended after opening
  };
  // The cases are: a list read whole, of three blocks and five answers; that list plus more
  // answers; exactly three full blocks appended here; and two full blocks plus one answer, so the
  // last block has room.
  for (const Case& given : {Case{"OnlyReadFromTheFile", 3 * block + 5, 0}, Case{"ReadThenAnswered", 3 * block + 5, 2 * block + 7},
                            Case{"AllAnsweredHere", 0, 3 * block}, Case{"TheLastBlockWithRoom", 0, 2 * block + 1}}) {
    SCOPED_TRACE(given.name);
    QList<Server::Review> fromFile;
    for (qsizetype n = 0; n < given.opened; ++n) fromFile.append(review(n));
    LocalCollection collection;
    collection.reviews = fromFile;
    for (qsizetype n = given.opened; n < given.opened + given.answered; ++n) collection.reviews.append(review(n));
    const qsizetype before = collection.reviews.size();

    const LocalCollection snapshot = collection;
    collection.reviews.append(review(before));

    ASSERT_EQ(snapshot.reviews.size(), before);
    ASSERT_EQ(collection.reviews.size(), before + 1);
    const auto& mine = collection.reviews.blocks();
    const auto& theirs = snapshot.reviews.blocks();
    // Every block of the snapshot but a last one with room left is the very same storage.
    const bool lastHadRoom = !theirs.empty() && theirs.back().size() < block;
    for (std::size_t b = 0; b < theirs.size(); ++b) {
      if (b + 1 == theirs.size() && lastHadRoom) {
        // Equal constData pointers mean the two blocks are one storage.
        EXPECT_NE(mine[b].constData(), theirs[b].constData()) << "the block written into is the owner's own";
        EXPECT_LE(mine[b].size(), block);
      } else {
        EXPECT_EQ(mine[b].constData(), theirs[b].constData()) << "block " << b << " was copied";
      }
    }
    if (given.opened > 0) {
      // The front block holds the whole list read, larger than blockSize, and is not split.
      EXPECT_EQ(theirs.front().size(), given.opened) << "the list read is kept whole";
    }
    EXPECT_EQ(snapshot.reviews.last(), review(before - 1));
    EXPECT_EQ(collection.reviews.last(), review(before));
  }
}

TEST_F(LocalCollectionTest, CrashBetweenWriteAndRenameLeavesTheOldFile) {
  // The threadsafe style runs the test binary again for the child instead of only forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fullCollection().save(storage_);
  const QByteArray before = read(QStringLiteral("collection.json"));

  // In the child, beforeReplace exits with code 9 after the new bytes are written but before they
  // replace the file. The parent then finds the old file intact, and it still opens as loaded.
  EXPECT_EXIT(
      {
        Storage crashing = storage_;
        crashing.beforeReplace = [] { ::_exit(9); };
        LocalCollection{}.save(crashing);
      },
      ::testing::ExitedWithCode(9), "");

  EXPECT_EQ(read(QStringLiteral("collection.json")), before);
  const auto [opened, how] = LocalCollection::open(storage_, kNow);
  EXPECT_EQ(how.outcome, Outcome::loaded);
  EXPECT_EQ(opened.deviceID, fullCollection().deviceID);
}

TEST_F(LocalCollectionTest, SaveIntoAFolderThatCannotBeMadeThrowsAndWritesNothing) {
  QDir().mkpath(home_.path());
  // A plain file at the folder's path makes creating the folder fail. save must then throw a
  // FileError whose description begins with The folder.
  QFile blocker(storage_.folder);  // a file where the folder belongs
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    LocalCollection{}.save(storage_);
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_TRUE(error.description().startsWith(QStringLiteral("The folder "))) << error.what();
  }
}

TEST_F(LocalCollectionTest, DeletingADeckDropsItsCardsButNotItsAnswersOrSubDecks) {
  LocalCollection collection = fullCollection();
  // c3 belongs to d0, so it must survive. The duplicate d1 deck checks that every deck with that
  // id goes, not only the first.
  collection.cards.append(card("c3", "d0", "basic"));
  collection.decks.append(deck("d1", "Duplicate id"));
  collection.deleteDeck(QStringLiteral("d1"));

  ASSERT_EQ(collection.decks.size(), 1);
  EXPECT_EQ(collection.decks[0].id, QStringLiteral("d0"));
  ASSERT_EQ(collection.cards.size(), 1);
  EXPECT_EQ(collection.cards[0].id, QStringLiteral("c3"));
  // The answer on c1 stays, though its card is gone.
  EXPECT_EQ(collection.reviews.size(), 1);

  collection = fullCollection();
  collection.deleteDeck(QStringLiteral("d0"));  // the parent: its sub-deck stays
  ASSERT_EQ(collection.decks.size(), 1);
  EXPECT_EQ(collection.decks[0].id, QStringLiteral("d1"));
}

TEST_F(LocalCollectionTest, UpsertOfACardMovedToAnotherDeckTouchesOnlyTheNewDeck) {
  LocalCollection collection = fullCollection();
  // With d0's date cleared, the test can see the move set it to kNow; d1, the deck the card left,
  // keeps its date.
  collection.decks[0].updated_ms.reset();
  const auto before = collection.decks[1].updated_ms;
  Server::Card moved = collection.cards[1];
  moved.deck_id = QStringLiteral("d0");
  collection.upsertCard(moved, kNow);

  EXPECT_EQ(collection.cards.size(), 2);
  EXPECT_EQ(collection.cards[1], moved);
  EXPECT_EQ(collection.decks[0].updated_ms, kNow);
  EXPECT_EQ(collection.decks[1].updated_ms, before);

  // A card with an unknown id is appended at the end and stamps its deck with the given time.
  collection.upsertCard(card("new", "d1", "basic"), kNow + 1);
  EXPECT_EQ(collection.cards.last().id, QStringLiteral("new"));
  EXPECT_EQ(collection.decks[1].updated_ms, kNow + 1);
}

TEST_F(LocalCollectionTest, DeckEditsKeepTheirDateAndUnknownIdsChangeNothing) {
  LocalCollection collection = fullCollection();
  const QByteArray untouched = json::encode(collection);
  // Unknown ids for updating a deck, deleting a deck and deleting a card leave the encoding
  // unchanged byte for byte.
  collection.updateDeck(QStringLiteral("nope"), QStringLiteral("x"), std::nullopt);
  collection.deleteDeck(QStringLiteral("nope"));
  collection.deleteCard(QStringLiteral("nope"), kNow);
  EXPECT_EQ(json::encode(collection), untouched);

  // Renaming with no language clears d1's language and leaves its updated_ms as it was. Deleting a
  // card, by contrast, stamps the card's deck.
  collection.updateDeck(QStringLiteral("d1"), QStringLiteral("Français"), std::nullopt);
  EXPECT_EQ(collection.decks[1].name, QStringLiteral("Français"));
  EXPECT_FALSE(collection.decks[1].language);
  EXPECT_EQ(collection.decks[1].updated_ms, fullCollection().decks[1].updated_ms);

  collection.deleteCard(QStringLiteral("c1"), kNow);
  EXPECT_EQ(collection.cards.size(), 1);
  EXPECT_EQ(collection.decks[1].updated_ms, kNow);

  // A new deck gets a random lowercase UUID and keeps its name untrimmed. It has no date, parent,
  // priority or daily limit.
  const Server::Deck added = collection.addDeck(QStringLiteral("  Spaced  "), QStringLiteral("de"));
  EXPECT_TRUE(kLowerUuid.match(added.id).hasMatch());
  EXPECT_EQ(added.name, QStringLiteral("  Spaced  "));
  EXPECT_EQ(collection.decks.last(), added);
  EXPECT_FALSE(added.updated_ms || added.parent_id || added.priority || added.new_cards_per_day);
}

TEST_F(LocalCollectionTest, PicturesAreTheSortedDistinctNamesOfPictureCards) {
  LocalCollection collection;
  // Duplicates, a basic card with a media id and a picture card without one check that only the
  // distinct media ids of image_occlusion cards are listed, sorted.
  const char* names[] = {"bb", "aa", "bb"};
  for (const char* name : names) {
    Server::Card picture = card(name, "d", "image_occlusion");
    picture.media_id = QString::fromUtf8(name);
    collection.cards.append(picture);
  }
  Server::Card basic = card("c", "d", "basic");
  basic.media_id = QStringLiteral("cc");
  collection.cards.append(basic);
  collection.cards.append(card("none", "d", "image_occlusion"));
  EXPECT_EQ(collection.pictures(), (QStringList{QStringLiteral("aa"), QStringLiteral("bb")}));
}

TEST_F(LocalCollectionTest, EmptyCollectionUploadsItsDecksAndNoNotes) {
  LocalCollection collection;
  collection.decks = {deck("d2", "B"), deck("d1", "A")};
  // With no cards, the payload's decks are the collection's in their own order, not sorted.
  const auto upload = collection.uploadPayload();
  EXPECT_EQ(upload.decks, collection.decks);
  EXPECT_TRUE(upload.notes.isEmpty());
}

TEST_F(LocalCollectionTest, UploadGroupsCardsIntoNotes) {
  LocalCollection collection;
  collection.decks = {deck("d1", "One"), deck("d2", "Two")};

  // The pronunciation is empty, so the expected note has no pronunciation field, but its back is
  // kept as an empty string.
  Server::Card basic = card("b1", "d1", "basic");
  basic.tags = QStringLiteral("verb");
  basic.front = QStringLiteral("aller");
  basic.pronunciation = QStringLiteral("");
  basic.reversed = true;
  // An unknown note type becomes a basic note with an empty front, and its pronunciation is kept.
  Server::Card imported = card("b2", "d2", "imported-type");
  imported.back = QStringLiteral("back only");
  imported.pronunciation = QStringLiteral("/a.le/");

  // One cloze text in two decks: two notes. Equal ordinals keep their order.
  Server::Card clozeA3 = card("k3", "d1", "cloze", 3);
  Server::Card clozeA1 = card("k1", "d1", "cloze", 1);
  Server::Card clozeA1b = card("k1b", "d1", "cloze", 1);
  Server::Card clozeB1 = card("k9", "d2", "cloze", 1);
  for (Server::Card* cloze : {&clozeA3, &clozeA1, &clozeA1b, &clozeB1}) cloze->text = QStringLiteral("{{c1::x}}");
  clozeA1.extra = QStringLiteral("hint");
  clozeA1.pronunciation = QStringLiteral("/iks/");

  // Picture note n2 across two decks: the first unsuspended card by ordinal speaks for it.
  Server::Card p2a = card("p2a", "d1", "image_occlusion", 1);
  p2a.suspended = true;
  Server::Card p2b = card("p2b", "d2", "image_occlusion", 2);
  p2b.extra = QStringLiteral("map");
  p2b.media_id = QString(64, u'b');
  p2b.shapes = QList<Server::Card::Shape>{{2, 0.5, 0.5, 0.25, 0.25}};
  // Picture note n1, all suspended: the lowest ordinal speaks for it; no shapes becomes [].
  Server::Card p1b = card("p1b", "d2", "image_occlusion", 5);
  p1b.suspended = true;
  p1b.extra = QStringLiteral("not this one");
  Server::Card p1a = card("p1a", "d1", "image_occlusion", 4);
  p1a.suspended = true;
  p1a.extra = QStringLiteral("this one");
  for (Server::Card* picture : {&p2a, &p2b}) picture->note_id = QStringLiteral("n2");
  for (Server::Card* picture : {&p1a, &p1b}) picture->note_id = QStringLiteral("n1");
  Server::Card orphan = card("p0", "d1", "image_occlusion");

  // The cards are in mixed order. The expected notes come out sorted by id, with each note's cards
  // sorted by ordinal. Each cloze note takes the id of its first card.
  collection.cards = {clozeA3, basic, p2a, clozeB1, p2b, clozeA1, orphan, imported, p1b, clozeA1b, p1a};

  // Both sides are re-encoded compactly through QJsonDocument, which keeps object members sorted.
  // The comparison therefore ignores the whitespace and member order of the literal.
  const QByteArray expected = QJsonDocument::fromJson(R"([
    {"id":"b1","deck_id":"d1","note_type":"basic","tags":"verb","fields":{"front":"aller","back":""},
     "cards":[{"id":"b1","ordinal":0}]},
    {"id":"b2","deck_id":"d2","note_type":"basic","tags":"","fields":{"front":"","back":"back only","pronunciation":"/a.le/"},
     "cards":[{"id":"b2","ordinal":0}]},
    {"id":"k1","deck_id":"d1","note_type":"cloze","tags":"","fields":{"text":"{{c1::x}}","extra":"hint","pronunciation":"/iks/"},
     "cards":[{"id":"k1","ordinal":1},{"id":"k1b","ordinal":1},{"id":"k3","ordinal":3}]},
    {"id":"k9","deck_id":"d2","note_type":"cloze","tags":"","fields":{"text":"{{c1::x}}","extra":""},
     "cards":[{"id":"k9","ordinal":1}]},
    {"id":"n1","deck_id":"d1","note_type":"image_occlusion","tags":"","fields":{"extra":"this one"},
     "cards":[{"id":"p1a","ordinal":4,"suspended":true},{"id":"p1b","ordinal":5,"suspended":true}],"shapes":[]},
    {"id":"n2","deck_id":"d2","note_type":"image_occlusion","tags":"","fields":{"extra":"map"},
     "cards":[{"id":"p2a","ordinal":1,"suspended":true},{"id":"p2b","ordinal":2}],
     "media_id":"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
     "shapes":[{"ord":2,"x":0.5,"y":0.5,"w":0.25,"h":0.25}]}
  ])").toJson(QJsonDocument::Compact);

  const auto upload = collection.uploadPayload();
  EXPECT_EQ(QJsonDocument::fromJson(json::encode(upload.notes)).toJson(QJsonDocument::Compact), expected);
  EXPECT_EQ(upload.decks, collection.decks);
}

TEST_F(LocalCollectionTest, PictureNotesFollowTheCodePointOrderOfTheirNoteIds) {
  // UTF-16 order would put the emoji (a surrogate pair) before U+FF5E and U+E000.
  const QString ids[] = {QStringLiteral("\U0001F600"), QStringLiteral("\uFF5E"), QStringLiteral("\uE000"),
                         QStringLiteral("z"), QStringLiteral("\U0001F600a")};
  LocalCollection collection;
  for (const QString& id : ids) {
    Server::Card picture = card("p", "d", "image_occlusion");
    picture.note_id = id;
    collection.cards.append(picture);
  }
  QStringList order;
  // Expected order: z, then U+E000, U+FF5E, the emoji, and the emoji followed by a, which comes
  // after the emoji alone because it is longer with the same start.
  for (const auto& note : collection.uploadPayload().notes) order.append(note.id);
  EXPECT_EQ(order, (QStringList{QStringLiteral("z"), QStringLiteral("\uE000"), QStringLiteral("\uFF5E"),
                                QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600a")}));
}

// Large enough that the answers are handed to the engine in slices on several threads.
TEST_F(LocalCollectionTest, EveryAnswerOfALargeCollectionReachesTheEngineOnce) {
  // 150,000 answers over 300 card ids; times rise by one millisecond each, and ratings cycle from
  // 1 to 4.
  LocalCollection collection;
  constexpr int answers = 150'000;
  for (int i = 0; i < answers; ++i) {
    const QString cardID = QStringLiteral("00000002-0000-4000-8000-%1").arg(i % 300, 12, 10, QLatin1Char('0'));
    collection.reviews.append({QStringLiteral("r%1").arg(i), cardID, kNow - answers + i,
                               static_cast<quint8>(1 + i % 4), 1000, collection.deviceID});
  }
  // The engine must end up holding exactly as many answers as were given.
  const auto open = OpenCollection::ofLocal(collection, storage_);
  ASSERT_EQ(open->engine->count(), static_cast<quint32>(answers));
  std::vector<Review> held = open->engine->eventsSince(0);
  // Every at_ms is distinct, so sorting by time restores the given order, whatever order
  // eventsSince returns.
  std::sort(held.begin(), held.end(), [](const Review& a, const Review& b) { return a.atMs < b.atMs; });
  for (int i = 0; i < answers; ++i) {
    const Server::Review& given = collection.reviews[i];
    ASSERT_EQ(held[i].cardId, given.card_id.toStdString()) << "answer " << i;
    ASSERT_EQ(held[i].atMs, given.at_ms) << "answer " << i;
    ASSERT_EQ(held[i].rating, given.rating) << "answer " << i;
  }
}

}  // namespace
// Opening hands every answer to the engine from several threads at once, each encoding its own
// slice; what the engine keeps must not depend on where the slices fall or on texts shared
// between answers.
TEST(OpeningAnswers, ManyAnswersReachTheEngineAsTheyAreOneByOne) {
  const QString sharedCard = QStringLiteral("00000002-0000-4000-8000-000000000001");
  const QString device = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  QList<Server::Review> reviews;
  std::vector<Review> records;
  // 200,003 answers. Ids are zero to three é characters, every other answer is on the shared card,
  // and every third has its own non-ASCII device text.
  for (int i = 0; i < 200'003; ++i) {
    Server::Review review;
    review.id = QString(i % 4, QChar(u'\u00e9'));
    review.card_id = i % 2 == 0 ? sharedCard : QStringLiteral("00000002-0000-4000-8000-%1").arg(i % 977, 12, 16, QChar(u'0'));
    review.at_ms = kNow + i;
    review.rating = 1 + i % 4;
    review.duration_ms = i;
    review.device_id = i % 3 == 0 ? QStringLiteral("d\u00e9vice \u2014 %1").arg(i) : device;
    reviews.push_back(review);
    // The same answers as engine records, built one by one; they are the reference for mergeInto.
    records.push_back(Review{review.id.toStdString(), review.card_id.toStdString(), review.at_ms,
                             static_cast<std::uint8_t>(review.rating), static_cast<std::uint32_t>(review.duration_ms),
                             review.device_id.toStdString()});
  }
  // Both engines use the retention 0.9 and day-start offset 240 of a fresh collection. One is fed
  // the Qt list through mergeInto, the other the records through merge; their results, counts and
  // fingerprints must match.
  const Engine borrowed(0.9f, 240, std::nullopt);
  const Engine owned(0.9f, 240, std::nullopt);
  EXPECT_EQ(mergeInto(borrowed, reviews), owned.merge(records));
  EXPECT_EQ(borrowed.count(), 200'003u);
  EXPECT_EQ(borrowed.fingerprint(), owned.fingerprint());
}

}  // namespace tessalo
