// Operations that wait for the web service while the store changes under them: a load or a sync
// that returns after a sign-out, an edit made while a sign-in waits for the pairing, and a sync
// that returns on another study day. Each checks what the store shows and what lies on disk.
#include "store/UnsentAnswers.h"
#include "StoreFixture.h"

#include <QUuid>

namespace tessalo::test {
namespace {

using namespace std::chrono_literals;

class RaceTest : public StoreTest {
 protected:
  // Two answers of another device, at the service before the store syncs.
  void answersFromAnotherDevice() {
    nlohmann::json other = nlohmann::json::array();
    for (int i = 0; i < 2; ++i) {
      other.push_back({{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                       {"card_id", kCards[2].toStdString()}, {"at_ms", clockMs - 86400000 * (3 - i)},
                       {"rating", 3}, {"duration_ms", 900}, {"device_id", "phone"}});
    }
    service.addEvents(kEmail, other);
  }

  QStringList pairedFiles() const { return files().filter(QRegularExpression(QStringLiteral("^paired-"))); }
  QStringList unsentFiles() const { return files().filter(QRegularExpression(QStringLiteral("^unsent-"))); }

  // What a signed-out store must show whatever the account's operations still had in flight.
  void expectSignedOutAndEmpty(const Store& store) {
    EXPECT_EQ(store.mode(), Store::Mode::local);
    EXPECT_EQ(store.phase(), Store::Phase::ready);
    EXPECT_TRUE(store.decks().isEmpty());
    EXPECT_TRUE(store.cards().isEmpty());
    EXPECT_EQ(store.reviewCount(), 0u);
    EXPECT_EQ(store.pendingUploads(), 0);
    EXPECT_TRUE(store.lastSyncedAt().isNull());
    EXPECT_TRUE(store.offline().isNull());
    EXPECT_FALSE(store.sessionExpired());
    EXPECT_FALSE(store.syncing());
    EXPECT_TRUE(store.bringingHistory().isNull());
    EXPECT_FALSE(keychain.items.contains(QStringLiteral("current")));
    EXPECT_TRUE(pairedFiles().isEmpty()) << "no signed-in copy is written back after the sign-out";
    EXPECT_EQ(store.snapshot().value(QStringLiteral("mode")), QStringLiteral("this device only"));
  }
};

TEST_F(RaceTest, LoadReturningAfterSignOutOpensNothingOfTheAccount) {
  pairDirectly();
  auto store = makeStore();
  service.inject({.method = "GET", .path = "/api/v1/collection", .delay = 300ms, .uses = 1});
  service.inject({.method = "POST", .path = "/api/v1/sign_out", .status = 500});
  auto loading = store->load();
  store->signOut();
  await(std::move(loading));
  waitUntil([&] { return kinds().contains(QStringLiteral("signout.revoke-waiting")); });
  expectSignedOutAndEmpty(*store);
  EXPECT_FALSE(kinds().contains(QStringLiteral("load.fetched")));
  EXPECT_EQ(kinds().count(QStringLiteral("superseded")), 1);
  EXPECT_EQ(lastDetail(QStringLiteral("superseded")), QStringLiteral("load"));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("collection.json")))) << "nothing was written to the local file";
}

// A sync round in flight at sign-out, with the revocation failing (the round's reply arrives with
// the account's answers) or succeeding (the round is refused as not signed in).
class SyncAtSignOutTest : public RaceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SyncAtSignOutTest, RoundReturningAfterSignOutLeavesTheLocalCollectionAlone) {
  const bool revocationFails = GetParam();
  auto store = signedInStore();
  const auto syncsDone = kinds().count(QStringLiteral("sync.done"));
  answersFromAnotherDevice();
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  ASSERT_TRUE(store->answer(kCards[1], 2, 1));
  service.inject({.method = "POST", .path = "/api/v1/sync", .delay = 300ms, .uses = 1});
  if (revocationFails) service.inject({.method = "POST", .path = "/api/v1/sign_out", .status = 500});
  auto syncing = store->sync();
  ASSERT_TRUE(store->syncing());
  store->signOut();
  await(std::move(syncing));
  if (revocationFails) {
    waitUntil([&] { return kinds().contains(QStringLiteral("signout.revoke-waiting")); });
  } else {
    waitUntil([&] { return !keychain.items.contains(QStringLiteral("pending-revocation")); });
    EXPECT_TRUE(service.revoked(token));
  }
  expectSignedOutAndEmpty(*store);
  EXPECT_EQ(kinds().count(QStringLiteral("sync.done")), syncsDone);
  EXPECT_FALSE(kinds().contains(QStringLiteral("sync.failed"))) << "no failure of a run that was stopped";
  EXPECT_EQ(kinds().count(QStringLiteral("superseded")), 1);
  EXPECT_EQ(lastDetail(QStringLiteral("superseded")), QStringLiteral("sync"));
  ASSERT_EQ(unsentFiles().size(), 1);
  EXPECT_EQ(UnsentAnswers::held(QString::fromLatin1(kEmail), QUrl(baseUrl()), storage_.folder).value(0).answers.events.size(), 2)
      << "the answers in flight were kept at sign-out";
  // Studying goes on in the local collection, whose file holds only its own answer.
  store->addDeck(QStringLiteral("Local"), std::nullopt);
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Revocation, SyncAtSignOutTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Failing" : "Succeeding"; });

// The recorder is lent to a store for its life: a round that comes back after the store ended
// (a test's store, or one made again) may not reach it, since it may have ended too.
TEST_F(RaceTest, RoundReturningAfterTheStoreEndedRecordsNothing) {
  auto store = signedInStore();
  service.inject({.method = "POST", .path = "/api/v1/sync", .delay = 300ms, .uses = 1});
  auto syncing = store->sync();
  ASSERT_TRUE(store->syncing());
  const QStringList before = kinds();
  store.reset();
  await(std::move(syncing));
  EXPECT_EQ(kinds(), before);
}

TEST_F(RaceTest, EditWhileTheSignInWaitsIsHandedOver) {
  auto store = makeStore();
  const auto deck = store->addDeck(QStringLiteral("Bones"), std::nullopt);
  Server::Card card;
  card.id = kCards[0];
  card.deck_id = deck->id;
  card.note_type = QStringLiteral("basic");
  card.front = QStringLiteral("femur");
  store->saveCard(card);
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  service.inject({.method = "POST", .path = "/api/v1/pair", .delay = 300ms, .uses = 1});
  auto signingIn = store->signIn(baseUrl(), QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
  ASSERT_TRUE(store->signingIn());
  // Still signed out while the pairing is in flight: the edit and the answer are this computer's.
  const auto late = store->addDeck(QStringLiteral("Late"), std::nullopt);
  ASSERT_TRUE(late);
  ASSERT_TRUE(store->answer(kCards[0], 4, 1));
  await(std::move(signingIn));

  EXPECT_EQ(store->mode(), Store::Mode::paired);
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_TRUE(store->signInError().isNull());
  QStringList names;
  for (const auto& shown : store->decks()) names.append(shown.name);
  EXPECT_TRUE(names.contains(QStringLiteral("Late"))) << names.join(u',').toStdString();
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_EQ(service.events(kEmail).size(), 2u) << "both answers went up with the first sync";
  const auto onDisk = LocalCollection::open(storage_, clockMs).first;
  EXPECT_EQ(onDisk.decks.size(), 2);
  EXPECT_EQ(onDisk.reviews.size(), 2);
  const auto cache = PairedCache::load(storedCredentials().deviceID, storage_);
  ASSERT_TRUE(cache);
  EXPECT_TRUE(cache->pending.isEmpty());
  EXPECT_EQ(cache->events.size(), 2);
}

TEST_F(RaceTest, SyncReturningOnANewStudyDayShowsThatDaysQueue) {
  auto store = signedInStore();
  const Server::Deck deck = *store->deck(kDeck);
  ASSERT_TRUE(store->answer(kCards[0], 3, 1));
  await(store->sync());
  ASSERT_EQ(store->queue(deck).size(), 2u) << "the answered card is not due today";
  answersFromAnotherDevice();
  int studyChanges = 0;
  QObject::connect(store.get(), &Store::studyChanged, [&] { ++studyChanges; });
  service.inject({.method = "POST", .path = "/api/v1/sync", .delay = 300ms, .uses = 1});
  auto syncing = store->sync();
  ASSERT_EQ(store->queue(deck).size(), 2u);
  clockMs += 30LL * 86400000;  // a month later, while the round is in flight
  await(std::move(syncing));

  EXPECT_GE(studyChanges, 1);
  const auto queue = store->queue(deck);
  EXPECT_EQ(queue.size(), 3u) << "every card is due a month later";
  const auto other = store->status(kCards[2]);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->reviews, 2u) << "the other device's answers are merged";
  EXPECT_EQ(store->reviewCount(), 3u);
  EXPECT_EQ(store->lastSyncedAt().toMSecsSinceEpoch(), clockMs);
  const auto cache = PairedCache::load(storedCredentials().deviceID, storage_);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->events.size(), 3);
  EXPECT_TRUE(cache->pending.isEmpty());
  EXPECT_TRUE(cache->lastSyncedAt);
}

}  // namespace
}  // namespace tessalo::test
