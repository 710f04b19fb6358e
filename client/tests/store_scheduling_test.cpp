// Scheduling settings of a collection kept on this computer and the parameter fit after sessions.
#include "StoreFixture.h"
#include "RowNames.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUuid>

#include <cmath>

namespace tessalo::test {
namespace {

// 24 × 60 × 60 × 1000 milliseconds.
constexpr qint64 dayMs = 86'400'000;

// A lower-case id without braces, used for cards and answers.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

class SchedulingTest : public StoreTest {
 protected:
  // `answers` answers spread over cards studied at growing intervals, mostly remembered, so a fit
  // has something to learn from. Their times end before the test clock.
  LocalCollection collection(int answers, std::optional<QList<float>> parameters = std::nullopt,
                             std::optional<quint32> fittedAt = std::nullopt) {
    // The generator is seeded with 7, so every run builds the same answers and the same forgotten
    // ones.
    LocalCollection made;
    made.decks.append(Server::Deck{kDeck, QStringLiteral("Verbs"), {}, {}, {}, {}, {}});
    made.config.parameters = parameters;
    made.fittedAtReviews = fittedAt;
    QRandomGenerator random(7);
    const int perCard = 10;
    const qint64 start = clockMs - qint64{400} * dayMs;
    // Cards are made while c × 10 is below the count: 1000 answers give 100 cards, and 399 give
    // 40, the last with 9 answers.
    for (int c = 0; c * perCard < answers; ++c) {
      Server::Card card;
      card.id = uuid();
      card.deck_id = kDeck;
      card.note_type = QStringLiteral("basic");
      card.front = QStringLiteral("w%1").arg(c);
      made.cards.append(card);
      // Card c starts 400 days before the clock, plus c hours, so no two cards share answer times.
      qint64 at = start + c * 3600'000;
      qint64 gap = dayMs;
      for (int k = 0; k < perCard && made.reviews.size() < answers; ++k) {
        // About 15 in 100 answers are forgotten (rating 1); the rest are remembered (rating 3).
        const bool forgot = random.bounded(100) < 15;
        made.reviews.append(Server::Review{uuid(), card.id, at, static_cast<quint8>(forgot ? 1 : 3), 5000, made.deviceID});
        at += gap;
        // The gap doubles after each remembered answer and falls back to a day after a forgotten
        // one. A card remembered every time is answered 0, 1, 3, 7 and 15 days after its start.
        gap = forgot ? dayMs : gap * 2;
      }
    }
    return made;
  }

  // The store's schedule of every card equals that of the collection opened afresh from its file.
  void expectScheduleOfFile(Store& store) {
    // Pending saves are written first, so the second store opened on the same storage reads
    // everything the first one holds.
    store.flushSaves();
    auto reopened = makeStore();
    ASSERT_EQ(reopened->reviewCount(), store.reviewCount());
    EXPECT_FLOAT_EQ(store.desiredRetention(), reopened->desiredRetention());
    QStringList differing;
    // Ids whose status differs are collected, so a failure shows how many differ and which one
    // first.
    for (const Server::Card& card : reopened->localCollection().cards) {
      if (store.status(card.id) != reopened->status(card.id)) differing.append(card.id);
    }
    EXPECT_TRUE(differing.isEmpty()) << differing.size() << " cards differ, first " << differing.value(0).toStdString();
    const Server::Deck deck = *reopened->deck(kDeck);
    EXPECT_EQ(store.queue(deck), reopened->queue(deck));
  }
};

using tessalo::test::PrintTo;

struct RetentionRow {
  const char* name;
  float given;
  float kept;
};

class RetentionTest : public SchedulingTest, public ::testing::WithParamInterface<RetentionRow> {};

// Retention is clamped to 0.70–0.98. A change as small as 0.90005 against 0.9 is dropped, and the
// value is the same in memory and in the file.
TEST_P(RetentionTest, RetentionIsKeptInRangeAndTinyChangesAreIgnored) {
  auto store = makeStore();
  store->setDesiredRetention(GetParam().given);
  EXPECT_FLOAT_EQ(store->localCollection().config.desired_retention, GetParam().kept);
  EXPECT_FLOAT_EQ(LocalCollection::open(storage_, clockMs).first.config.desired_retention, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Values, RetentionTest,
                         ::testing::Values(RetentionRow{"belowRange", 0.5f, 0.70f},
                                           RetentionRow{"aboveRange", 0.99f, 0.98f},
                                           RetentionRow{"tinyChange", 0.90005f, 0.9f},
                                           RetentionRow{"inRange", 0.85f, 0.85f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulingTest, NewCardsADayAreKeptInRangeAndWrittenEvenWhenEqualToTheDefault) {
  LocalCollection stored = collection(0);
  // Without a stored limit, the store reports 30 new cards a day.
  stored.config.new_per_day.reset();
  stored.save(storage_);
  auto store = makeStore();
  EXPECT_EQ(store->newPerDay(), qint64{30});
  // Setting 30 stores it even though it equals the reported value. Below zero becomes 0 and above
  // 9999 becomes 9999.
  store->setNewPerDay(30);
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.config.new_per_day, qint64{30});
  store->setNewPerDay(-5);
  EXPECT_EQ(store->newPerDay(), qint64{0});
  store->setNewPerDay(20000);
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.config.new_per_day, qint64{9999});
}

// The file is replaced by a folder of the same name, so every later save fails.
TEST_F(SchedulingTest, ANewRetentionRebuildsTheEngineFromMemoryWhenTheFileCannotBeWritten) {
  collection(30).save(storage_);
  auto store = makeStore();
  ASSERT_TRUE(store->answer(store->localCollection().cards[0].id, 3, 1));
  store->flushSaves();
  // A folder where the file was: writes fail from now on, the answers in memory must stay.
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("collection.json"))));
  ASSERT_TRUE(QDir(storage_.folder).mkdir(QStringLiteral("collection.json")));
  ASSERT_TRUE(store->answer(store->localCollection().cards[1].id, 3, 1));
  store->setDesiredRetention(0.8f);
  waitUntil([&] { return !store->rebuildingEngine(); });
  store->flushSaves();
  QDir(storage_.folder).rmdir(QStringLiteral("collection.json"));
  EXPECT_FALSE(store->saveError().isEmpty());
  // 30 answers from the file, one before the failure and one after: 32, all still in memory after
  // the engine is rebuilt from it.
  EXPECT_EQ(store->reviewCount(), 32u) << "no answer lost by the rebuild";
  EXPECT_FLOAT_EQ(store->localCollection().config.desired_retention, 0.8f);
}

struct FitRow {
  const char* name;
  int answers;
  bool withParameters;  // fitted earlier, at 400 answers
  bool force;
  bool fits;
};

class FitGateTest : public SchedulingTest, public ::testing::WithParamInterface<FitRow> {};

TEST_P(FitGateTest, FitsFrom400AnswersAndThenEvery50UnlessForced) {
  // Fitting needs 400 answers, and forcing does not lower that. Once fitted, a new fit waits for
  // 50 more answers than fittedAtReviews unless forced: 449 against 400 does not fit, 450 does,
  // and 401 fits only when forced.
  const FitRow& row = GetParam();
  // An empty parameter list is the model's defaults, and counts as fitted.
  collection(row.answers, row.withParameters ? std::optional<QList<float>>(QList<float>{}) : std::nullopt,
             row.withParameters ? std::optional<quint32>(400) : std::nullopt)
      .save(storage_);
  auto store = makeStore();
  store->fitIfDue(row.force);
  EXPECT_EQ(store->fitting(), row.fits);
  waitUntil([&] { return !store->fitting(); });
  if (row.fits) {
    // fittedAtReviews records the answer count the fit started from.
    EXPECT_EQ(store->localCollection().fittedAtReviews, quint32(row.answers));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, FitGateTest,
                         ::testing::Values(FitRow{"tooFew", 399, false, false, false},
                                           FitRow{"tooFewForced", 399, false, true, false},
                                           FitRow{"enoughWithoutParameters", 400, false, false, true},
                                           FitRow{"only49More", 449, true, false, false},
                                           FitRow{"fiftyMore", 450, true, false, true},
                                           FitRow{"forcedOneMore", 401, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulingTest, FitOfAThousandAnswersRunsInTheBackgroundAndItsParametersTakeEffect) {
  LocalCollection stored = collection(1000);
  stored.save(storage_);
  auto store = makeStore();
  const QString card = stored.cards[3].id;
  const auto before = store->status(card);
  ASSERT_TRUE(before && before->stability);
  store->fitIfDue(false);
  // fitting() is already true when fitIfDue returns, and a forced call while it runs starts
  // nothing new.
  EXPECT_TRUE(store->fitting()) << "the fit is still running when fitIfDue returns";
  store->fitIfDue(true);  // ignored meanwhile
  // A screen that refreshes when the fit ends reads the refitted engine.
  bool tunedWhenDone = false;
  std::optional<double> stabilityWhenDone;
  // This records what a screen would read the moment fitting turns false, to show that the new
  // engine is already in place by then.
  QObject::connect(store.get(), &Store::fittingChanged, [&] {
    if (store->fitting()) return;
    tunedWhenDone = store->tuned();
    stabilityWhenDone = store->status(card)->stability;
  });
  // Studying goes on while the fit trains.
  EXPECT_TRUE(store->answer(stored.cards[0].id, 3, 1));
  waitUntil([&] { return !store->fitting(); });

  const auto& config = store->localCollection().config;
  ASSERT_TRUE(config.parameters.has_value());
  EXPECT_FALSE(config.parameters->isEmpty());
  EXPECT_TRUE(store->tuned());
  EXPECT_EQ(store->localCollection().fittedAtReviews, 1000u) << "the count when the fit started";
  // The fit started at 1000 answers, but the answer given while it trained is kept in the new
  // engine, making 1001.
  EXPECT_EQ(store->reviewCount(), 1001u) << "the answer given during the fit is in the new engine";
  const auto after = store->status(card);
  ASSERT_TRUE(after && after->stability);
  EXPECT_NE(*after->stability, *before->stability) << "the new parameters schedule the card";
  EXPECT_TRUE(tunedWhenDone);
  EXPECT_EQ(stabilityWhenDone, after->stability);
  const auto onDisk = LocalCollection::open(storage_, clockMs).first;
  EXPECT_EQ(onDisk.config.parameters, config.parameters);
  // The fitted parameters and the tuned flag are written to the file.
  EXPECT_EQ(onDisk.config.tuned, std::optional<bool>(true));
}

TEST_F(SchedulingTest, LimitAndRetentionChangesTellScreensAndReachTheQueue) {
  collection(0).save(storage_);
  auto store = makeStore();
  const Server::Deck deck = *store->deck(kDeck);
  for (int n = 0; n < 3; ++n) {
    Server::Card card;
    card.id = uuid();
    card.deck_id = kDeck;
    card.note_type = QStringLiteral("basic");
    card.front = QStringLiteral("word %1").arg(n);
    store->saveCard(card);
  }
  // Three new cards, all in today's queue before any limit is set.
  ASSERT_EQ(store->queue(deck).size(), 3u);
  int changes = 0;
  QObject::connect(store.get(), &Store::studyChanged, [&] { ++changes; });
  // A limit of 1 leaves one new card in the queue and two waiting. Setting the same limit again
  // sends no signal.
  store->setNewPerDay(1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(store->queue(deck).size(), 1u);
  EXPECT_EQ(store->newWaiting(deck), 2);
  store->setNewPerDay(1);
  EXPECT_EQ(changes, 1) << "no change, no signal";
  store->setDesiredRetention(0.8f);
  // A retention change rebuilds the engine in the background, and studyChanged fires again once
  // the rebuild ends.
  waitUntil([&] { return !store->rebuildingEngine(); });
  EXPECT_GE(changes, 2);
}

TEST_F(SchedulingTest, ARetentionCommitKeepsTheEngineInUseUntilTheNewOneHoldsWhatWasDoneMeanwhile) {
  LocalCollection stored = collection(1000);
  stored.save(storage_);
  auto store = makeStore();
  const Server::Deck deck = *store->deck(kDeck);
  const QString answered = stored.cards[0].id;
  const QString other = stored.cards[5].id;
  const Engine* inUse = store->engine();
  const auto otherBefore = store->status(other);
  int studyChanges = 0;
  int schedulingChanges = 0;
  QObject::connect(store.get(), &Store::studyChanged, [&] { ++studyChanges; });
  QObject::connect(store.get(), &Store::schedulingChanged, [&] { ++schedulingChanges; });

  // The new retention reads at once while the engine is rebuilt. The old engine keeps serving
  // answers and edits until the new one holds them.
  store->setDesiredRetention(0.75f);
  EXPECT_TRUE(store->rebuildingEngine());
  EXPECT_FLOAT_EQ(store->desiredRetention(), 0.75f) << "the user's choice reads at once";
  EXPECT_EQ(schedulingChanges, 1);
  // Studying and editing go on meanwhile, on the engine in use.
  ASSERT_TRUE(store->answer(answered, 1, 2));
  Server::Card added;
  added.id = uuid();
  added.deck_id = kDeck;
  added.note_type = QStringLiteral("basic");
  added.front = QStringLiteral("added meanwhile");
  store->saveCard(added);
  EXPECT_EQ(store->engine(), inUse);
  EXPECT_EQ(store->status(other), otherBefore);
  // 1000 stored answers plus the one given during the rebuild.
  EXPECT_EQ(store->reviewCount(), 1001u);
  const int studyChangesBefore = studyChanges;

  waitUntil([&] { return !store->rebuildingEngine(); });
  EXPECT_NE(store->engine(), inUse);
  EXPECT_GT(studyChanges, studyChangesBefore) << "screens ask again once the new engine is in place";
  // schedulingChanged fires once, at the commit, not again when the engine is swapped.
  EXPECT_EQ(schedulingChanges, 1);
  EXPECT_EQ(store->reviewCount(), 1001u);
  EXPECT_NE(store->status(other), otherBefore) << "the new retention schedules the card";
  expectScheduleOfFile(*store);
}

TEST_F(SchedulingTest, OfTwoRetentionCommitsInARowTheSecondOneEndsInPlace) {
  collection(1000).save(storage_);
  auto store = makeStore();
  // The second commit comes while the first rebuild runs, and the schedule that ends in place must
  // be the 0.75 one, matching the file.
  store->setDesiredRetention(0.8f);
  store->setDesiredRetention(0.75f);
  waitUntil([&] { return !store->rebuildingEngine(); });
  EXPECT_FLOAT_EQ(store->desiredRetention(), 0.75f);
  expectScheduleOfFile(*store);
}

TEST_F(SchedulingTest, AFitEndingAroundRetentionCommitsKeepsItsParametersAndTheNewestRetention) {
  collection(1000).save(storage_);
  auto store = makeStore();
  store->fitIfDue(true);
  store->setDesiredRetention(0.8f);
  // A further commit as soon as the fit's parameters are stored, most often while their engine is built.
  bool committed = false;
  // The second commit is made inside the wait, as soon as the fit's parameters are stored, so it
  // most often falls while their engine is still being built.
  waitUntil([&] {
    if (!committed && store->localCollection().config.tuned.value_or(false)) {
      store->setDesiredRetention(0.75f);
      committed = true;
    }
    return committed && !store->fitting() && !store->rebuildingEngine();
  });
  EXPECT_TRUE(store->tuned());
  EXPECT_FLOAT_EQ(store->desiredRetention(), 0.75f);
  ASSERT_TRUE(store->localCollection().config.parameters.has_value());
  EXPECT_FALSE(store->localCollection().config.parameters->isEmpty());
  expectScheduleOfFile(*store);
}

TEST_F(SchedulingTest, AnEngineBuiltForACollectionThatClosedMeanwhileIsDropped) {
  collection(1000).save(storage_);
  auto store = makeStore();
  store->setDesiredRetention(0.8f);
  // Reopening the collection during the rebuild supersedes it. The engine built for the closed
  // collection is dropped rather than installed, and no failure is recorded.
  store->openLocal();
  const Engine* reopened = store->engine();
  waitUntil([&] { return !store->rebuildingEngine(); });
  EXPECT_EQ(store->engine(), reopened);
  EXPECT_TRUE(kinds().contains(QStringLiteral("superseded")));
  EXPECT_FALSE(kinds().contains(QStringLiteral("collection.failed")));
}

TEST_F(SchedulingTest, SchedulingChangedTellsOnlyRealChangesOfWhatTheStoreReports) {
  auto store = makeStore();
  EXPECT_FLOAT_EQ(store->desiredRetention(), 0.9f);
  EXPECT_FLOAT_EQ(store->property("desiredRetention").toFloat(), 0.9f);
  int changes = 0;
  QObject::connect(store.get(), &Store::schedulingChanged, [&] { ++changes; });
  // Storing the default limit of 30 changes nothing the store reports, and neither does a
  // retention change that is too small to keep, so no signal is sent.
  store->setNewPerDay(30);  // now stored, but the store reported 30 already
  store->setDesiredRetention(0.90005f);
  EXPECT_EQ(changes, 0);
  store->setDesiredRetention(0.85f);
  EXPECT_EQ(changes, 1);
  EXPECT_FLOAT_EQ(store->desiredRetention(), 0.85f);
  store->setNewPerDay(12);
  EXPECT_EQ(changes, 2);
  store->setNewPerDay(12);
  EXPECT_EQ(changes, 2);

  // Signed in, the server's configuration is reported: it sends no daily limit.
  await(store->signIn(baseUrl(), QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));
  ASSERT_EQ(store->mode(), Store::Mode::paired);
  EXPECT_FALSE(store->newPerDay().has_value());
  const int signedIn = changes;
  EXPECT_GE(signedIn, 3);
  await(store->sync());
  EXPECT_EQ(changes, signedIn) << "a sync that changes no setting tells nothing";
  store->signOut();
  EXPECT_EQ(store->mode(), Store::Mode::local);
  EXPECT_GT(changes, signedIn);
}

TEST_F(SchedulingTest, SignedInTheSettingsChangeNothing) {
  // Signed in, retention, the daily limit and fitting are all left alone, even when a fit is
  // forced.
  auto store = signedInStore();
  store->setDesiredRetention(0.8f);
  store->setNewPerDay(5);
  store->fitIfDue(true);
  EXPECT_FALSE(store->fitting());
  EXPECT_FALSE(store->newPerDay().has_value());
}

}  // namespace
}  // namespace tessalo::test
