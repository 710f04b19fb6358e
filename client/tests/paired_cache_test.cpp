/*
 * Checks that a device's paired cache survives a trip through its own JSON file in the test
 * storage folder, and how that file is named, set aside and refused. Most tests start from
 * fullCache, which fills every field, so a field lost on save or load shows up in the encoded
 * comparison. The StorageTest fixture supplies storage_ and the helpers that list, read and write
 * its files and return the recorded log lines.
 */
#include "ServerFixture.h"
#include "StorageFixture.h"
#include "store/LocalCollection.h"
#include "store/PairedCache.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace tessalo {
namespace {

const QString kDevice = QStringLiteral("0b6d9a52-8a4c-4e8e-9d43-2f7f3c1d5e60");

Server::Review review(const char* id, qint64 atMs = 1'765'000'000'000) {
  return {QString::fromUtf8(id), QStringLiteral("card"), atMs, 3, 1500, kDevice};
}

// Sets every field, including a lastSyncedAt with 250 ms so sub-second precision must survive, and
// an image URL ending in 64 lowercase hex digits.
PairedCache fullCache() {
  PairedCache cache;
  cache.collection.server_time_ms = 1'765'000'000'999;
  cache.collection.config.desired_retention = 0.85f;
  cache.collection.config.day_start_offset_min = 180;
  Server::Deck deck;
  deck.id = QStringLiteral("d1");
  deck.name = QStringLiteral("Deck");
  cache.collection.decks = {deck};
  Server::Card card;
  card.id = QStringLiteral("c1");
  card.deck_id = deck.id;
  card.note_type = QStringLiteral("basic");
  card.image_url = QStringLiteral("/media/") + QString(64, u'c');
  cache.collection.cards = {card};
  cache.collection.seeds = {{card.id, 2.5f, 10, 1'764'000'000'000, 4, 1}};
  cache.events = {review("e1"), review("e2")};
  cache.pending = {review("p1")};
  cache.cursor = 1'765'000'000'500;
  cache.lastSyncedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 250), Qt::UTC);
  return cache;
}

class PairedCacheTest : public test::StorageTest {
 protected:
  // The cache file name for a device ID: the ID between "paired-" and ".json".
  QString fileName() const { return QStringLiteral("paired-") + kDevice + QStringLiteral(".json"); }
};

// The encoded comparison catches any field lost on the way; the direct comparisons check that the
// date, answers and cards also compare equal as values.
TEST_F(PairedCacheTest, EveryFieldSurvivesSaveAndLoadAndTheFileIsTheUsersOnly) {
  const PairedCache saved = fullCache();
  saved.save(kDevice, storage_);
  EXPECT_EQ(files(), QStringList{fileName()});
  EXPECT_TRUE(ownerOnly(path(fileName())));

  const auto loaded = PairedCache::load(kDevice, storage_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(json::encode(*loaded), json::encode(saved));
  EXPECT_EQ(loaded->lastSyncedAt, saved.lastSyncedAt);
  EXPECT_EQ(loaded->events, saved.events);
  EXPECT_EQ(loaded->collection.cards, saved.collection.cards);
}

TEST_F(PairedCacheTest, LastSyncIsWrittenAsSecondsSince2001AndOnlyWhenPresent) {
  PairedCache cache = fullCache();
  cache.save(kDevice, storage_);
  const QJsonObject object = QJsonDocument::fromJson(read(fileName())).object();
  // 2026-01-01T00:00:00.250Z is 788918400.25 s after 2001-01-01T00:00:00Z.
  EXPECT_DOUBLE_EQ(object.value(QStringLiteral("lastSyncedAt")).toDouble(), 788'918'400.25);

  // With the date cleared, the key is left out of the file entirely, and loading that file gives
  // an empty date rather than failing.
  cache.lastSyncedAt.reset();
  cache.save(kDevice, storage_);
  EXPECT_FALSE(read(fileName()).contains("lastSyncedAt"));
  const auto loaded = PairedCache::load(kDevice, storage_);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->lastSyncedAt);
}

// Encodes fullCache, lets the caller change the JSON object, and returns it compact, so each bad
// case differs from a good file by one edit.
QByteArray editedCache(const std::function<void(QJsonObject&)>& edit) {
  QJsonObject object = QJsonDocument::fromJson(json::encode(fullCache())).object();
  edit(object);
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

struct BadCacheCase {
  const char* name;
  QByteArray bytes;
  // Prints only the row name, so a failure names the case instead of dumping its bytes.
  friend void PrintTo(const BadCacheCase& row, std::ostream* out) { *out << row.name; }
};

class UnreadableCache : public PairedCacheTest, public ::testing::WithParamInterface<BadCacheCase> {};

// The unreadable file is renamed, not deleted: one file is left, named after the cache with
// ".unreadable-" appended and holding the same bytes, and two log lines follow, the reason first.
TEST_P(UnreadableCache, IsSetAsideAndLoadsAsNoCache) {
  write(fileName(), GetParam().bytes);
  EXPECT_FALSE(PairedCache::load(kDevice, storage_));

  const QStringList left = files();
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left[0].startsWith(QStringLiteral("paired-") + kDevice + QStringLiteral(".unreadable-")));
  EXPECT_EQ(read(left[0]), GetParam().bytes);
  const QStringList events = recorded();
  ASSERT_EQ(events.size(), 2);
  EXPECT_TRUE(events[0].startsWith(QStringLiteral("collection: paired cache unreadable: ")));
  EXPECT_TRUE(events[1].startsWith(QStringLiteral("collection: set aside at ")));
}

// A missing cursor or pending key makes the file unreadable, so both are required; lastSyncedAt
// may be absent but not text or a number too large for a date.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableCache,
    ::testing::Values(
        BadCacheCase{"WithoutCursor", editedCache([](QJsonObject& o) { o.remove(QStringLiteral("cursor")); })},
        BadCacheCase{"WithoutPending", editedCache([](QJsonObject& o) { o.remove(QStringLiteral("pending")); })},
        BadCacheCase{"DateAsText",
                     editedCache([](QJsonObject& o) { o.insert(QStringLiteral("lastSyncedAt"), QStringLiteral("today")); })},
        BadCacheCase{"DateBeyondAnyCalendar",
                     editedCache([](QJsonObject& o) { o.insert(QStringLiteral("lastSyncedAt"), 1e300); })},
        BadCacheCase{"Truncated", json::encode(fullCache()).chopped(7)}),
    test::rowName<BadCacheCase>);

struct DeviceCase {
  const char* name;
  const char* deviceID;
  bool accepted;
  friend void PrintTo(const DeviceCase& row, std::ostream* out) { *out << row.name; }
};

class CacheDeviceID : public PairedCacheTest, public ::testing::WithParamInterface<DeviceCase> {};

// An accepted ID only has to give a file URL. A refused one fails each operation without touching
// the disk: save throws FileError, load returns nothing, remove returns quietly, and the storage
// folder is never created.
TEST_P(CacheDeviceID, OnlyAUuidNamesAFile) {
  const QString deviceID = QString::fromUtf8(GetParam().deviceID);
  EXPECT_EQ(PairedCache::fileURL(deviceID, storage_).has_value(), GetParam().accepted);
  if (GetParam().accepted) return;

  EXPECT_THROW(fullCache().save(deviceID, storage_), FileError);
  EXPECT_FALSE(PairedCache::load(deviceID, storage_));
  PairedCache::remove(deviceID, storage_);
  EXPECT_FALSE(QDir(home_.path()).entryList(QDir::Files).size());
  EXPECT_FALSE(QDir(storage_.folder).exists());
}

INSTANTIATE_TEST_SUITE_P(
    Ids, CacheDeviceID,
    ::testing::Values(DeviceCase{"LowerCase", "0b6d9a52-8a4c-4e8e-9d43-2f7f3c1d5e60", true},
                      DeviceCase{"UpperCase", "0B6D9A52-8A4C-4E8E-9D43-2F7F3C1D5E60", true},
                      DeviceCase{"ParentFolder", "../../etc/x", false},
                      DeviceCase{"UuidThenPath", "0b6d9a52-8a4c-4e8e-9d43-2f7f3c1d5e60/../../x", false},
                      DeviceCase{"Braced", "{0b6d9a52-8a4c-4e8e-9d43-2f7f3c1d5e60}", false},
                      DeviceCase{"TrailingLineFeed", "0b6d9a52-8a4c-4e8e-9d43-2f7f3c1d5e60\n", false},
                      DeviceCase{"Empty", "", false}),
    test::rowName<DeviceCase>);

// Saves that keep their text for the next copy the settled blocks of both answer lists from the
// file written before; through syncs and answers, each file is the one Qt's writing makes.
TEST_F(PairedCacheTest, SavesThatKeepTheirTextWriteWhatQtWrites) {
  PairedCache cache = fullCache();
  SavedText saved;
  const qsizetype block = Server::Reviews::blockSize;
  const auto many = [](const char* prefix, qsizetype from, qsizetype count) {
    Server::Reviews answers;
    for (qsizetype n = from; n < from + count; ++n) {
      answers.append({QString::fromUtf8(prefix) + QString::number(n), QStringLiteral("card"), 1'765'000'000'000 + n, 3,
                      1500, kDevice});
    }
    return answers;
  };
  // The first step changes nothing, so the first save has no earlier text. The removeIf cutoff
  // drops p1 and p-last, both at the base time, along with p10 up to p(block-1), so answers leave
  // from both ends. The last step replaces the events with a list whose first block differs, so no
  // earlier block may be reused.
  const std::function<void()> steps[] = {
      [] {},
      [&] { cache.absorb(many("e", 10, 3 * block + 1)); },
      [&] { cache.pending.append(many("p", 10, 2 * block)); },
      [&] { cache.pending.append(review("p-last")); },
      [&] { cache.lastSyncedAt.reset(); },
      // The service accepted the first waiting answers.
      [&] { cache.pending.removeIf([](const Server::Review& r) { return r.at_ms < 1'765'000'000'000 + block; }); },
      [&] { cache.absorb(many("e", 5 * block, 2)); },
      [&] { cache.pending.clear(); },
      [&] { cache.events = many("e", 0, 2 * block + 3); },
  };
  // The same SavedText is passed to each save, so each save can draw on the text of the one
  // before; the step number names the step whose file differs.
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    steps[step]();
    cache.save(kDevice, storage_, &saved);
    EXPECT_EQ(read(fileName()).toStdString(), json::encodeWithQt(cache).toStdString()) << "step " << step;
  }
}

// A missing file is not an error: load returns nothing, remove neither throws nor logs, and
// removing a saved cache leaves the folder empty.
TEST_F(PairedCacheTest, NoFileLoadsNothingAndRemoveNeverFails) {
  EXPECT_FALSE(PairedCache::load(kDevice, storage_));
  PairedCache::remove(kDevice, storage_);
  fullCache().save(kDevice, storage_);
  PairedCache::remove(kDevice, storage_);
  EXPECT_TRUE(files().isEmpty());
  EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(PairedCacheTest, AbsorbAddsOnlyAnswersTheServiceHasNotGivenYet) {
  PairedCache cache = fullCache();
  const PairedCache before = cache;

  // An empty batch, or answers whose IDs the events already hold, add nothing; e1 at 1 ms is not
  // added even though its time differs.
  cache.absorb({});
  cache.absorb({review("e2"), review("e1", 1)});
  EXPECT_EQ(cache.events, before.events);

  // An answer only pending here is still new to the events; a repeat within the batch counts once.
  cache.absorb({review("p1"), review("e3"), review("e1"), review("e3", 7)});
  // New answers go after the existing events in batch order, and pending is left as it was.
  EXPECT_EQ(cache.events, (QList<Server::Review>{review("e1"), review("e2"), review("p1"), review("e3")}));
  EXPECT_EQ(cache.pending, before.pending);
}

}  // namespace
}  // namespace tessalo
