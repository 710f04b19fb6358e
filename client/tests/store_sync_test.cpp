// The signed-in store against the stand-in service over real HTTP: loading, answering, sync
// rounds, answers from other devices, held and refused answers, failures and the network.
#include "StoreFixture.h"

#include <QUuid>

namespace tessalo::test {
namespace {

// Adds helpers over StoreTest for building answers, placing queued answers in the signed-in copy
// before a store starts, and reading back what the copy and the service hold.
class SyncTest : public StoreTest {
 protected:
  // Every answer is for kCards[0] with rating 3 and 1200 ms. Without an id, each call takes a
  // fresh random UUID, so the thousands built below stay distinct. An empty device is passed
  // through as is.
  static Server::Review review(const QString& device, qint64 atMs, QString id = {}) {
    if (id.isEmpty()) id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return Server::Review{id, kCards[0], atMs, 3, 1200, device};
  }

  // Answers waiting in the signed-in copy on disk before the store starts.
  void queueOnDisk(const Server::Credentials& credentials, const QList<Server::Review>& answers) {
    // Only pending is filled. Saving under credentials.deviceID lets a store signed in with those
    // credentials pick the answers up on load.
    PairedCache cache;
    cache.pending = answers;
    cache.save(credentials.deviceID, storage_);
  }

  // Reads the file afresh on each call, keyed by the stored credentials' device, so repeated calls
  // see the store's latest write.
  std::optional<PairedCache> cacheOnDisk() { return PairedCache::load(storedCredentials().deviceID, storage_); }

  std::size_t answersAtService() { return service.events(kEmail).size(); }
};

// Sending is a separate step: both answers wait in memory and on disk until sync() runs. They then
// leave the queue and come back as received events with a cursor above zero.
TEST_F(SyncTest, SignedInAnswersReachTheServiceAndLeaveTheQueue) {
  auto store = signedInStore();
  EXPECT_EQ(store->mode(), Store::Mode::paired);
  EXPECT_EQ(store->cards().size(), 3);
  EXPECT_TRUE(store->answer(kCards[0], 3, 2));
  EXPECT_TRUE(store->answer(kCards[1], 4, 2));
  EXPECT_EQ(store->pendingUploads(), 2);
  ASSERT_TRUE(cacheOnDisk());
  EXPECT_EQ(cacheOnDisk()->pending.size(), 2) << "each answer is on disk before it is sent";
  await(store->sync());
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_EQ(answersAtService(), 2u);
  EXPECT_FALSE(store->lastSyncedAt().isNull());
  EXPECT_TRUE(store->offline().isNull());
  EXPECT_FALSE(store->syncing());
  const auto cache = cacheOnDisk();
  EXPECT_TRUE(cache->pending.isEmpty());
  EXPECT_EQ(cache->events.size(), 2);
  EXPECT_GT(cache->cursor, 0);
  EXPECT_EQ(store->snapshot().value(QStringLiteral("mode")), QStringLiteral("synced"));
}

// Without a sign-in the store skips the whole run: no sync.start event is logged and no batch is
// posted.
TEST_F(SyncTest, SyncDoesNothingWhenSignedOut) {
  auto store = makeStore();
  await(store->sync());
  EXPECT_FALSE(kinds().contains(QStringLiteral("sync.start")));
  EXPECT_TRUE(syncBatches().empty());
}

// The huge page size keeps downloads from adding rounds, so the round count follows the upload
// alone: 4500 answers split as 2000 + 2000 + 500 over three rounds, all started by load() itself.
TEST_F(SyncTest, ManyPendingAnswersGoUpInRoundsOfTwoThousand) {
  service.setPageSize(100000);
  const auto credentials = pairDirectly();
  QList<Server::Review> answers;
  // Times rise one ms apart from clockMs - 100000, so all of them lie in the past and none is held
  // back.
  for (int i = 0; i < 4500; ++i) answers.append(review(credentials.deviceID, clockMs - 100000 + i));
  queueOnDisk(credentials, answers);
  auto store = makeStore();
  await(store->load());
  EXPECT_EQ(syncBatches(), (std::vector<std::size_t>{2000, 2000, 500}));
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_EQ(answersAtService(), 4500u);
  EXPECT_EQ(store->reviewCount(), 4500u);
  EXPECT_TRUE(lastDetail(QStringLiteral("sync.done")).startsWith(QStringLiteral("sent 4500, received 4500, 3 rounds")));
}

// With one event per page, the 405 events from another device need 405 rounds. A run stops at 400
// yet still records a finished sync, and the next run takes the last 5 from the saved cursor.
TEST_F(SyncTest, RunStopsAfterFourHundredRoundsAndFinishesNormally) {
  service.setPageSize(1);
  nlohmann::json other = nlohmann::json::array();
  for (int i = 0; i < 405; ++i) {
    other.push_back({{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                     {"card_id", kCards[2].toStdString()}, {"at_ms", clockMs - 1000000 + i},
                     {"rating", 3}, {"duration_ms", 900}, {"device_id", "phone"}});
  }
  service.addEvents(kEmail, other);
  auto store = signedInStore();
  // A batch is posted each round even with nothing to send, so the batch count equals the round
  // count.
  EXPECT_EQ(syncBatches().size(), 400u);
  EXPECT_EQ(store->reviewCount(), 400u);
  EXPECT_FALSE(store->lastSyncedAt().isNull());
  EXPECT_TRUE(lastDetail(QStringLiteral("sync.done")).startsWith(QStringLiteral("sent 0, received 400, 400 rounds")));
  await(store->sync());
  EXPECT_EQ(store->reviewCount(), 405u) << "the next run goes on from the cursor";
}

TEST_F(SyncTest, ReloadFetchesTheChangedCollectionOnlyWhenSignedIn) {
  auto local = makeStore();
  // reloadCollection on a store that is not signed in sends no request at all.
  await(local->reloadCollection());
  EXPECT_TRUE(service.requests().empty());
  local.reset();

  auto store = signedInStore();
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  auto collection = service.collection(kEmail);
  // The reload must bring back the deck added at the service, while the queued answer must survive
  // it: it ends up no longer pending and is still counted once.
  collection["decks"].push_back({{"id", "7d1f0b8e-1111-4a2b-9c3d-5e6f7a8b9c0d"}, {"name", "Nouns"}});
  service.setCollection(kEmail, collection);
  await(store->reloadCollection());
  EXPECT_EQ(store->decks().size(), 2);
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_EQ(store->reviewCount(), 1u);
}

TEST_F(SyncTest, AnswersFromAnotherDeviceAreMergedAndKept) {
  // Page size 2 over 5 events gives pages of 2, 2 and 1, so progress reads 0, 2, 4, 5 and is
  // cleared once the history is in. The events fall 6 to 2 days before now, one a day.
  service.setPageSize(2);
  nlohmann::json other = nlohmann::json::array();
  for (int i = 0; i < 5; ++i) {
    other.push_back({{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                     {"card_id", kCards[1].toStdString()}, {"at_ms", clockMs - 86400000 * (6 - i)},
                     {"rating", 3}, {"duration_ms", 900}, {"device_id", "phone"}});
  }
  service.addEvents(kEmail, other);
  auto store = makeStore();
  std::vector<int> history;
  // Connected before pairing and load so the opening 0 is caught; null values, such as the clear
  // at the end, are skipped.
  QObject::connect(store.get(), &Store::bringingHistoryChanged, [&] {
    if (!store->bringingHistory().isNull()) history.push_back(store->bringingHistory().toInt());
  });
  pairDirectly();
  await(store->load());
  EXPECT_EQ(store->reviewCount(), 5u);
  EXPECT_EQ(history, (std::vector<int>{0, 2, 4, 5}));
  EXPECT_TRUE(store->bringingHistory().isNull());
  EXPECT_EQ(cacheOnDisk()->events.size(), 5);
  // The next launch studies from the copy on disk even with the service gone.
  service.inject({.method = "GET", .path = "/api/v1/collection", .status = 503});
  // With the collection fetch failing, the next store still reaches ready from the copy on disk
  // and shows the offline notice with the status.
  auto next = makeStore();
  await(next->load());
  EXPECT_EQ(next->phase(), Store::Phase::ready);
  EXPECT_EQ(next->reviewCount(), 5u);
  EXPECT_EQ(next->offline(), QStringLiteral("Could not reach the server: the server answered 503 Service Unavailable. Studying from the "
                                            "last copy on this device; answers upload when it is back."));
  EXPECT_TRUE(lastDetail(QStringLiteral("load.failed")).endsWith(QStringLiteral("studying from the copy on disk")));
}

TEST_F(SyncTest, HeldAnswerStaysQueuedWithTheClockNotice) {
  auto store = signedInStore();
  // Moving the clock two days ahead stamps the answer in the future. It stays pending, the clock
  // notice shows, and it is posted only once within the run.
  clockMs += 2 * 86400000;
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  await(store->sync());
  EXPECT_EQ(store->pendingUploads(), 1);
  EXPECT_TRUE(store->clockAhead());
  EXPECT_EQ(store->offline(), Store::syncNotice(1, 0).value());
  EXPECT_EQ(syncBatches().back(), 1u) << "a held answer is not sent twice in one run";
  EXPECT_EQ(answersAtService(), 0u);
}

TEST_F(SyncTest, RefusedAnswersStayOnThisComputerAcrossLaunches) {
  const auto credentials = pairDirectly();
  // Answers without a device are malformed to the service.
  queueOnDisk(credentials, {review({}, clockMs - 5000), review({}, clockMs - 4000), review(credentials.deviceID, clockMs - 3000)});
  {
    // The load's sync posts all three answers: the service takes one and refuses the two without a
    // device. The refused ones leave the upload queue instead of being retried, and a notice
    // counts them.
    auto store = makeStore();
    await(store->load());
    EXPECT_EQ(store->pendingUploads(), 0);
    EXPECT_EQ(store->offline(), Store::syncNotice(0, 2).value());
    EXPECT_EQ(lastDetail(QStringLiteral("sync.refused")), QStringLiteral("the server refused 2 answers as malformed"));
  }
  EXPECT_EQ(answersAtService(), 1u);
  // A new store still counts all three answers, because a refusal only removes an answer from the
  // queue.
  auto next = makeStore();
  await(next->load());
  EXPECT_EQ(next->reviewCount(), 3u) << "refused answers are still in this computer's log";
}

TEST_F(SyncTest, RevokedSignInBecomesTheExpiredNotice) {
  auto store = signedInStore();
  // The revoked token turns the next sync into the expired notice while the answer stays queued. A
  // later load still reaches ready from the copy on disk and keeps the expired state.
  service.revoke(token);
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  await(store->sync());
  EXPECT_TRUE(store->sessionExpired());
  EXPECT_EQ(store->offline(), QStringLiteral("This device's sign-in has expired. Sign in again to keep syncing."));
  EXPECT_EQ(store->pendingUploads(), 1);
  await(store->load());
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_TRUE(store->sessionExpired());
  EXPECT_EQ(store->pendingUploads(), 1);
}

TEST_F(SyncTest, RevokedSignInWithoutCopyOnDiskFailsTheLoad) {
  pairDirectly();
  // The token is revoked before any store has loaded, so no signed-in copy exists and the first
  // load has nothing to fall back on.
  service.revoke(token);
  auto store = makeStore();
  await(store->load());
  EXPECT_EQ(store->phase(), Store::Phase::failed);
  EXPECT_EQ(store->failure(), QStringLiteral("This device is not signed in yet."));
  EXPECT_TRUE(lastDetail(QStringLiteral("load.failed")).endsWith(QStringLiteral("nothing on disk to study from")));
  EXPECT_EQ(store->snapshot().value(QStringLiteral("phase")), QStringLiteral("failed: This device is not signed in yet."));
}

TEST_F(SyncTest, ThirdServerFailureInARowShowsTheFailingNotice) {
  auto store = signedInStore();
  // The fault answers 500 to exactly three sync posts. The counter rises by one per failed run and
  // the notice appears only at the third; the fourth run succeeds and resets both.
  service.inject({.method = "POST", .path = "/api/v1/sync", .status = 500, .uses = 3});
  for (int run = 1; run <= 3; ++run) {
    await(store->sync());
    EXPECT_EQ(store->serverFailures(), run);
    EXPECT_EQ(store->offline().isNull(), run < 3);
  }
  EXPECT_EQ(store->offline(), QStringLiteral("Syncing is failing (the server answered 500 Internal Server Error). Your answers are safe on "
                                             "this device and go up when it recovers."));
  await(store->sync());
  EXPECT_EQ(store->serverFailures(), 0);
  EXPECT_TRUE(store->offline().isNull());
}

TEST_F(SyncTest, NetworkReturningSendsWhatWasAnsweredOffline) {
  auto store = signedInStore();
  // The network already counts as up, so this report is no return; network.back is counted only
  // once below.
  network.report(true);  // no change
  network.report(false);
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  EXPECT_TRUE(store->answer(kCards[1], 3, 1));
  const auto syncsBefore = syncBatches().size();
  // Only the change from down to up counts as a return: it logs network.back with the queue size
  // and starts one sync that sends both answers.
  network.report(true);
  waitUntil([&] { return !store->syncing() && store->pendingUploads() == 0; });
  EXPECT_EQ(syncBatches().size(), syncsBefore + 1);
  EXPECT_EQ(kinds().count(QStringLiteral("network.back")), 1);
  EXPECT_EQ(lastDetail(QStringLiteral("network.back")), QStringLiteral("2 answers waiting"));
  EXPECT_EQ(answersAtService(), 2u);
}

TEST_F(SyncTest, NetworkReturningWithANoticeShownLoadsAgain) {
  pairDirectly();
  service.inject({.method = "GET", .path = "/api/v1/collection", .status = 502, .uses = 1});
  // A first load with a copy on disk that then fails: the notice is shown.
  {
    auto first = makeStore();
    // Clearing the fault before the first load lets it fetch and leave a copy on disk. The second
    // 502 then makes the next store fall back to that copy with a notice, and the network return
    // reloads and clears it.
    service.clearFaults();
    await(first->load());
  }
  service.inject({.method = "GET", .path = "/api/v1/collection", .status = 502, .uses = 1});
  auto store = makeStore();
  await(store->load());
  ASSERT_FALSE(store->offline().isNull());
  network.report(false);
  network.report(true);
  waitUntil([&] { return store->offline().isNull() && store->phase() == Store::Phase::ready && !store->syncing(); });
  // One fetch comes from the first store and one from the reload after the network returns.
  EXPECT_EQ(kinds().count(QStringLiteral("load.fetched")), 2);
}

TEST_F(SyncTest, NetworkBackAfterAnOfflineLaunchLoadsAgain) {
  pairDirectly();
  service.inject({.method = "GET", .path = "/api/v1/collection", .status = 503, .uses = 1});
  auto store = makeStore();
  // The launch fails with nothing on disk to study from. The network return then loads again,
  // clears the notice and writes the signed-in copy.
  network.report(false);  // the monitor's state at start
  await(store->load());
  ASSERT_EQ(store->phase(), Store::Phase::failed);
  network.report(true);
  waitUntil([&] { return store->phase() == Store::Phase::ready && !store->syncing(); });
  EXPECT_EQ(kinds().count(QStringLiteral("network.back")), 1);
  EXPECT_EQ(lastDetail(QStringLiteral("network.back")), QStringLiteral("0 answers waiting"));
  EXPECT_TRUE(store->offline().isNull());
  EXPECT_EQ(store->cards().size(), 3);
  EXPECT_TRUE(cacheOnDisk());
}

TEST_F(SyncTest, UnreadableCopyThatCannotBeSetAsideIsNeverWrittenOver) {
  const auto credentials = pairDirectly();
  // The signed-in copy's own file name; filling it with text that is not a copy makes it
  // unreadable.
  const QString file = QStringLiteral("paired-") + credentials.deviceID + QStringLiteral(".json");
  write(file, "not a copy");
  // The name it would be set aside under is taken, so it stays where it is.
  write(QStringLiteral("paired-") + credentials.deviceID + QStringLiteral(".unreadable-") +
            QDateTime::fromMSecsSinceEpoch(clockMs).toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json"),
        "earlier");
  // The load still reaches ready from the service. But the set-aside name built from clockMs is
  // taken, so every save is refused and the file stays untouched, even by sign-out.
  auto store = makeStore();
  await(store->load());
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_TRUE(store->loadProblem().startsWith(QStringLiteral("Your signed-in copy could not be read (")));
  EXPECT_TRUE(store->loadProblem().endsWith(QStringLiteral(") or moved aside, so Tessalo will not write over it. It is at ") +
                                            path(file) + u'.'))
      << store->loadProblem().toStdString();
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  EXPECT_EQ(store->saveError(),
            QStringLiteral("Changes are not being saved: the signed-in copy could not be read or set aside."));
  EXPECT_EQ(read(file), QByteArray("not a copy"));
  store->signOut();
  EXPECT_EQ(read(file), QByteArray("not a copy")) << "signing out does not remove it either";
}

TEST_F(SyncTest, AnswersGivenDuringAFailedLoadAreKept) {
  auto store = signedInStore();
  // The failing fetch is delayed 300 ms so both answers land while load() is in flight. The failed
  // load falls back to the copy without dropping them, and the next sync sends both.
  service.inject({.method = "GET", .path = "/api/v1/collection", .status = 503, .delay = std::chrono::milliseconds(300), .uses = 1});
  auto loading = store->load();
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  EXPECT_TRUE(store->answer(kCards[1], 2, 1));
  await(std::move(loading));
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_EQ(store->pendingUploads(), 2);
  EXPECT_EQ(cacheOnDisk()->pending.size(), 2);
  await(store->sync());
  EXPECT_EQ(answersAtService(), 2u);
}

TEST_F(SyncTest, UnreadableCredentialsStillStampTheDevice) {
  auto store = signedInStore();
  const QString device = storedCredentials().deviceID;
  // The device stamped on a new answer does not come from the keychain entry again: after the
  // entry is overwritten, the answer still carries the device read before.
  keychain.items.insert(QStringLiteral("current"), QByteArray("garbage"));
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  EXPECT_EQ(store->pending().last().device_id, device);
}

TEST_F(SyncTest, LostReplyMidSyncLosesNothingAndDuplicatesNothing) {
  auto store = signedInStore();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(store->answer(kCards[i], 3, 1));
  // The service handles the post but the reply is dropped, so the client keeps all three queued.
  // Resending the same ids leaves the service with 3 answers, not 6.
  service.inject({.method = "POST", .path = "/api/v1/sync", .uses = 1, .dropAfterHandling = true});
  await(store->sync());
  EXPECT_EQ(store->pendingUploads(), 3) << "without a reply nothing counts as sent";
  EXPECT_TRUE(kinds().contains(QStringLiteral("sync.failed")));
  await(store->sync());
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_EQ(answersAtService(), 3u);
}

TEST_F(SyncTest, StoreGoneMidSyncLosesNothing) {
  {
    auto store = signedInStore();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(store->answer(kCards[i], 3, 1));
    // The post is delayed so the store is destroyed while it is in flight. The next store's load
    // ends with nothing pending, three answers at the service and three in the log, none doubled.
    service.inject({.method = "POST", .path = "/api/v1/sync", .delay = std::chrono::milliseconds(300), .uses = 1});
    auto syncing = store->sync();
    EXPECT_TRUE(store->syncing());
    store.reset();  // the process ends with the request in flight
  }
  auto next = makeStore();
  await(next->load());
  EXPECT_EQ(next->pendingUploads(), 0);
  EXPECT_EQ(answersAtService(), 3u);
  EXPECT_EQ(next->reviewCount(), 3u);
}

}  // namespace
}  // namespace tessalo::test
