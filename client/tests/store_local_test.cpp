// The store with a collection kept on this computer: opening, answering, writing, reopening.
#include "StoreFixture.h"
#include "RowNames.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace tessalo::test {
namespace {

// Opening, answering, writing and reopening a collection that is kept only on this computer,
// checked both through the store and by reading the file back.
class LocalStoreTest : public StoreTest {
 protected:
  // A collection file with one deck, three cards (the last suspended) and no answers.
  void writeCollection() {
    LocalCollection collection = threeCards();
    collection.cards.last().suspended = true;
    collection.save(storage_);
  }
};

TEST_F(LocalStoreTest, FreshStoreOpensAnEmptyLocalCollection) {
  auto store = makeStore();
  EXPECT_EQ(store->mode(), Store::Mode::local);
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_TRUE(store->decks().isEmpty());
  // The launch record ends with where the collection lives and how it is shared.
  EXPECT_TRUE(lastDetail(QStringLiteral("launch")).endsWith(QStringLiteral(", computer, this device only")));
  EXPECT_EQ(lastDetail(QStringLiteral("collection.opened")), QStringLiteral("this device only: 0 decks, 0 cards, 0 answers"));
  const auto snapshot = store->snapshot();
  // The snapshot must have exactly 19 entries. Adding or removing a key means changing this count.
  EXPECT_EQ(snapshot.size(), 19);
  EXPECT_EQ(snapshot.value(QStringLiteral("mode")), QStringLiteral("this device only"));
  EXPECT_EQ(snapshot.value(QStringLiteral("server")), QStringLiteral("none"));
  EXPECT_EQ(snapshot.value(QStringLiteral("account")), QStringLiteral("none"));
  EXPECT_EQ(snapshot.value(QStringLiteral("lastSyncedAt")), QStringLiteral("never"));
  EXPECT_EQ(snapshot.value(QStringLiteral("notice")), QStringLiteral("none"));
  EXPECT_EQ(snapshot.value(QStringLiteral("phase")), QStringLiteral("ready"));
}

TEST_F(LocalStoreTest, UndecodableCredentialsCountAsSignedOut) {
  // Stored credentials that are not JSON make the store open as if signed out, in local mode and
  // ready, rather than failing.
  keychain.items.insert(QStringLiteral("current"), QByteArray("{not json"));
  auto store = makeStore();
  EXPECT_EQ(store->mode(), Store::Mode::local);
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_TRUE(lastDetail(QStringLiteral("launch")).endsWith(QStringLiteral("this device only")));
}

TEST_F(LocalStoreTest, AnswersAreWrittenAndComeBackAfterReopening) {
  writeCollection();
  {
    auto store = makeStore();
    EXPECT_EQ(store->cards().size(), 2) << "the suspended card is not published";
    EXPECT_TRUE(store->answer(kCards[0], 3, 4.5));
    EXPECT_TRUE(store->answer(kCards[1], 1, 2.0));
    EXPECT_EQ(store->reviewCount(), 2u);
    EXPECT_TRUE(store->saveError().isNull());
  }
  auto reopened = makeStore();
  EXPECT_EQ(reopened->reviewCount(), 2u);
  EXPECT_EQ(reopened->decks().size(), 1);
  const auto collection = LocalCollection::open(storage_, clockMs).first;
  ASSERT_EQ(collection.reviews.size(), 2);
  EXPECT_EQ(collection.reviews[0].card_id, kCards[0]);
  EXPECT_EQ(collection.reviews[0].duration_ms, 4500u);
  EXPECT_EQ(collection.reviews[0].device_id, collection.deviceID);
  EXPECT_EQ(collection.reviews[0].at_ms, clockMs);
}

using tessalo::test::PrintTo;

// One case for durationMs: seconds given, and the milliseconds expected.
struct DurationRow {
  const char* name;
  double seconds;
  quint32 ms;
};

class DurationTest : public ::testing::TestWithParam<DurationRow> {};

TEST_P(DurationTest, DurationIsClampedToTenMinutes) {
  // From the rows: 1.2345 s gives 1234 ms, so it cuts off rather than rounds, and 0.0005 s gives
  // 0. Anything over 600 s, infinity included, gives 600000. Negative values, negative infinity
  // and NaN give 0.
  EXPECT_EQ(Store::durationMs(GetParam().seconds), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, DurationTest,
    ::testing::Values(DurationRow{"HalfAMillisecond", 0.0005, 0}, DurationRow{"Fraction", 1.2345, 1234},
                      DurationRow{"JustOverTenMinutes", 600.5, 600000}, DurationRow{"Huge", 1e300, 600000},
                      DurationRow{"Negative", -3, 0}, DurationRow{"NotANumber", std::nan(""), 0},
                      DurationRow{"Infinite", std::numeric_limits<double>::infinity(), 600000},
                      DurationRow{"NegativeInfinite", -std::numeric_limits<double>::infinity(), 0}),
    rowName<DurationRow>);

TEST_F(LocalStoreTest, RatingOutsideOneToFourIsRefused) {
  writeCollection();
  auto store = makeStore();
  // Each refused rating sets a saveError that names it and records an answer.not-recorded event,
  // so the three refusals count 3 and no review is stored.
  for (int rating : {0, 5, 300}) {
    EXPECT_FALSE(store->answer(kCards[0], rating, 1));
    EXPECT_EQ(store->saveError(),
              QStringLiteral("An answer could not be saved: the rating %1 is not one of 1 to 4.").arg(rating));
  }
  EXPECT_EQ(store->reviewCount(), 0u);
  EXPECT_EQ(kinds().count(QStringLiteral("answer.not-recorded")), 3);
  // An unknown card id is refused too.
  EXPECT_FALSE(store->answer(QStringLiteral("not a card id"), 3, 1));
}

TEST_F(LocalStoreTest, FailedWriteKeepsTheAnswerAndTheNextWriteClearsTheMessage) {
  writeCollection();
  auto store = makeStore();
  // A folder in the file's place cannot be replaced by a file.
  QFile::remove(path(QStringLiteral("collection.json")));
  // A folder named collection.json stands where the file should be, so the flushed save fails.
  QDir(storage_.folder).mkdir(QStringLiteral("collection.json"));
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  store->flushSaves();
  // The folder is removed, but the message is read straight away, before a later write could clear
  // it.
  QDir(storage_.folder).rmdir(QStringLiteral("collection.json"));
  // Said as a write that failed, naming the file by its name and the cause in words.
  EXPECT_EQ(store->saveError(), QStringLiteral("Your answers are not being saved: the file collection.json could not be "
                                               "written (it is a folder)."));
  // The failed write keeps the answer in memory.
  EXPECT_EQ(store->reviewCount(), 1u);
  // The next answer's save writes both answers and clears the message.
  EXPECT_TRUE(store->answer(kCards[1], 3, 1));
  store->flushSaves();
  EXPECT_TRUE(store->saveError().isNull());
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 2);
}

TEST_F(LocalStoreTest, UnreadableFileIsSetAsideAndNamed) {
  write(QStringLiteral("collection.json"), "{broken");
  // The data folder in the home folder, as it is for a user: the sentence names the copy from "~",
  // the same wherever the home folder lies.
  const QByteArray home = qgetenv("HOME");
  // HOME is pointed at home_ only while the store opens, then restored. This way the message can
  // name the kept copy starting from "~" wherever the real home folder is.
  qputenv("HOME", home_.path().toUtf8());
  auto store = makeStore();
  qputenv("HOME", home);
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_TRUE(store->keptCopy().startsWith(storage_.folder + u'/')) << store->keptCopy().toStdString();
  // Once the broken file is set aside, saving stays allowed.
  EXPECT_FALSE(store->savesBlocked());
  EXPECT_TRUE(store->loadProblem().contains(QStringLiteral("A copy was kept at ~/Tessalo/") +
                                            QFileInfo(store->keptCopy()).fileName() +
                                            QStringLiteral(", and nothing was written over it.")))
      << store->loadProblem().toStdString();
  // The reader's cause sits in the sentence's one pair of brackets, not in a sentence of its own.
  static const QRegularExpression sentence(QStringLiteral(R"(^Your collection file could not be read \([^()]+\)\. A copy)"));
  EXPECT_TRUE(sentence.match(store->loadProblem()).hasMatch()) << store->loadProblem().toStdString();
  // Dismissing twice notifies once, because the second call has nothing left to clear. The path of
  // the kept copy remains afterwards.
  int changes = 0;
  QObject::connect(store.get(), &Store::loadProblemChanged, [&] { ++changes; });
  store->dismissLoadProblem();
  store->dismissLoadProblem();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(store->keptCopy().isEmpty());
}

// A file that reads but whose engine cannot be built (parameters the model refuses) fails to
// open; no change made afterwards may write the empty stand-in over it.
TEST_F(LocalStoreTest, AFileWhoseEngineCannotBeBuiltIsNeverWrittenOver) {
  LocalCollection stored = threeCards();
  // Three parameters that the engine will not accept: the file reads, but opening fails.
  stored.config.parameters = QList<float>{1.0f, 2.0f, 3.0f};
  stored.save(storage_);
  const QByteArray before = read(QStringLiteral("collection.json"));
  auto store = makeStore();
  ASSERT_EQ(store->phase(), Store::Phase::failed);
  // Every kind of change is tried, and none of them may replace the stored bytes.
  store->setNewPerDay(5);
  store->setDesiredRetention(0.8f);
  EXPECT_FALSE(store->addDeck(QStringLiteral("Nouns"), std::nullopt));
  EXPECT_FALSE(store->answer(kCards[0], 3, 1));
  store->flushSaves();
  EXPECT_EQ(read(QStringLiteral("collection.json")), before);
}

TEST_F(LocalStoreTest, PropertiesNotifyOnlyOnChange) {
  writeCollection();
  auto store = makeStore();
  int decks = 0, cards = 0, count = 0;
  QObject::connect(store.get(), &Store::decksChanged, [&] { ++decks; });
  QObject::connect(store.get(), &Store::cardsChanged, [&] { ++cards; });
  QObject::connect(store.get(), &Store::reviewCountChanged, [&] { ++count; });
  // Opening the same collection again emits neither decksChanged nor cardsChanged, because nothing
  // differs. A single answer then emits reviewCountChanged once.
  store->openLocal();
  EXPECT_EQ(decks, 0);
  EXPECT_EQ(cards, 0);
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  EXPECT_EQ(count, 1);
}

// One case for syncNotice: the counts of held and refused answers, and the text expected, if any.
struct NoticeRow {
  const char* name;
  qint64 held;
  qint64 refused;
  std::optional<QString> text;
};

class SyncNoticeTest : public ::testing::TestWithParam<NoticeRow> {};

TEST_P(SyncNoticeTest, NoticeCountsHeldAndRefusedAnswers) {
  // From the rows: zero or negative counts give no notice. The wording switches between one answer
  // and several. The held sentences come before the refused one.
  EXPECT_EQ(Store::syncNotice(GetParam().held, GetParam().refused), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, SyncNoticeTest,
    ::testing::Values(
        NoticeRow{"Nothing", 0, 0, std::nullopt}, NoticeRow{"Negative", -1, -2, std::nullopt},
        NoticeRow{"OneHeld", 1, 0,
                  QStringLiteral("1 answer carries a time ahead of the server's, so this computer's clock is probably "
                                 "wrong. It stays here and goes up once the time is right.")},
        NoticeRow{"TwoHeldOneRefused", 2, 1,
                  QStringLiteral("2 answers carry times ahead of the server's, so this computer's clock is probably "
                                 "wrong. They stay here and go up once the time is right. The server refused 1 answer "
                                 "as malformed, so it is on this computer only.")},
        NoticeRow{"TwoRefused", 0, 2,
                  QStringLiteral("The server refused 2 answers as malformed, so they are on this computer only.")}),
    rowName<NoticeRow>);

TEST(StoreNotice, ExpiredSignInAndUnreachableServerHaveTheirOwnSentences) {
  // An expired sign-in and an unreachable server each get their own sentence. The status 502 is
  // spelled out with its reason phrase.
  EXPECT_EQ(Store::notice(Server::Failure::notPaired()),
            QStringLiteral("This device's sign-in has expired. Sign in again to keep syncing."));
  EXPECT_EQ(Store::notice(Server::Failure::server(502)),
            QStringLiteral("Could not reach the server: the server answered 502 Bad Gateway. Studying from the last copy on this "
                           "device; answers upload when it is back."));
}

}  // namespace
}  // namespace tessalo::test

namespace tessalo::test {
namespace {

TEST(SystemNetworkMonitor, WithoutABackendItStaysSilentRatherThanOffline) {
  // Events are pumped for 100 ms. A monitor with no backend must send no report at all rather than
  // report offline. When a backend exists, the count is not checked.
  SystemNetworkMonitor monitor;
  int reports = 0;
  QObject::connect(&monitor, &NetworkMonitor::reported, [&](bool) { ++reports; });
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (!monitor.available()) {
    EXPECT_EQ(reports, 0);
  }
}

}  // namespace
}  // namespace tessalo::test
