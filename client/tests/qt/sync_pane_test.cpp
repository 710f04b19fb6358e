// The Sync pane: its status symbol and lines over every combination that picks a different row,
// the waiting sentence, and "Sync Now" against a real store, local and signed in at the stand-in.
#include "DeckStoreHarness.h"
#include "navigation/SettingsPane.h"
#include "QtTestPrograms.h"
#include "settings/SyncPaneModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

// Checks SyncPaneModel in two ways. describe() is tested as a function of SettingsFacts and a
// locale. A live model is tested against a store from DeckStoreHarness whose service can delay,
// fail or revoke requests. The constants are the status symbols and lines the tests expect.
// syncRequests counts calls to the sync endpoint in the service log, so tests clear the log before
// the action they count. Tests that sync wait with QTRY_VERIFY, awaitTask or settleEvents before
// reading the model, because the store works asynchronously.
const QString turning = u"arrow.triangle.2.circlepath"_s;
const QString problem = u"exclamationmark.circle.fill"_s;
const QString fine = u"checkmark.circle.fill"_s;
const QString expiredLine = u"The server no longer recognizes this device. Sign in again on Account."_s;
const QString notice = u"Can't reach tessalo.example. Your answers are kept here."_s;

int syncRequests(testing::StandIn& service) {
  int count = 0;
  // Matching the suffix counts sync calls whatever prefix the target carries, and ignores other
  // endpoints such as the collection fetch.
  for (const auto& request : service.requests()) count += request.target.ends_with("/api/v1/sync") ? 1 : 0;
  return count;
}

}  // namespace

class SyncPaneTest : public QObject {
  Q_OBJECT

 private slots:
  // The symbol is turning whenever a sync runs or answers wait; otherwise it is problem when
  // expired or offline, and otherwise fine. The line ranks syncing, then expired, then offline,
  // then waiting answers, then sync state. For example, the row with two waiting answers and an
  // expired session shows turning with the expired line.
  void statusTakesTheFirstRuleThatHolds_data() {
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<int>("pending");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("line");
    QTest::newRow("syncing outranks everything") << true << 3 << true << true << true << turning << u"Syncing…"_s;
    QTest::newRow("waiting answers") << false << 2 << false << false << true << turning
                                     << u"Answers are waiting for the next sync."_s;
    QTest::newRow("expired") << false << 0 << true << false << true << problem << expiredLine;
    QTest::newRow("expired with answers waiting") << false << 2 << true << false << true << turning << expiredLine;
    QTest::newRow("offline") << false << 0 << false << true << true << problem << notice;
    QTest::newRow("offline with two waiting") << false << 2 << false << true << true << turning << notice;
    QTest::newRow("expired and offline") << false << 0 << true << true << true << problem << expiredLine;
    QTest::newRow("never synced") << false << 0 << false << false << false << fine << u"Not synced yet."_s;
    QTest::newRow("up to date") << false << 0 << false << false << true << fine << u"Up to date."_s;
  }
  void statusTakesTheFirstRuleThatHolds() {
    QFETCH(bool, syncing);
    QFETCH(int, pending);
    QFETCH(bool, expired);
    QFETCH(bool, offline);
    QFETCH(bool, synced);
    QFETCH(QString, symbol);
    QFETCH(QString, line);
    SettingsFacts facts;
    facts.signedIn = true;
    facts.syncing = syncing;
    facts.pendingUploads = pending;
    facts.sessionExpired = expired;
    // Offline is a message rather than a flag, and that message becomes the status line.
    if (offline) facts.offline = notice;
    const QDateTime finished(QDate(2026, 3, 4), QTime(15, 7));
    if (synced) facts.lastSyncedAt = finished;
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    // The locale is passed in, so the last-synced time is formatted by American rules whatever the
    // machine's locale is.
    const auto status = SyncPaneModel::describe(facts, american);
    QCOMPARE(status.symbol, symbol);
    QCOMPARE(status.line, line);
    // The locale's own clock: CLDR puts a narrow no-break space before "PM".
    QCOMPARE(status.lastSynced, synced ? u"Last synced Mar 4, "_s + american.toString(finished.time(), QLocale::ShortFormat) + u'.'
                                       : u"Not synced on this device yet."_s);
  }

  void waitingAnswersAreCountedInAmericanEnglish_data() {
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("sentence");
    // Zero waiting answers give a null string, not a sentence.
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one") << 1 << u"1 answer given on this computer, sent with the next sync."_s;
    QTest::newRow("two") << 2 << u"2 answers given on this computer, sent with the next sync."_s;
    QTest::newRow("grouped") << 4500 << u"4,500 answers given on this computer, sent with the next sync."_s;
  }
  void waitingAnswersAreCountedInAmericanEnglish() {
    QFETCH(int, pending);
    QFETCH(QString, sentence);
    SettingsFacts facts;
    facts.pendingUploads = pending;
    // The user's own locale groups differently; the sentence does not follow it.
    QCOMPARE(SyncPaneModel::describe(facts, QLocale(QLocale::German, QLocale::Germany)).waiting, sentence);
  }

  void signedOutOffersOnlyTheChoices() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    SyncPaneModel model;
    model.setStore(store.get());
    QVERIFY(!model.signedIn());
    QCOMPARE(model.offLine(), u"This collection stays on this computer. Nothing leaves it."_s);
    QCOMPARE(model.accountLine(),
             u"Decks, cards, and every answer, on your other devices and "_s + WebLinks::site().host() + u'.');
    // The account link is an app link that opens the Account pane.
    QCOMPARE(AppLink::pane(model.accountURL()), std::optional(SettingsPane::account));
    QCOMPARE(model.choiceDetail(), u"Signing in on [Account]("_s + model.accountURL().toString() +
                                       u") turns it on; signing out turns it off."_s);
    QVERIFY(!model.waitingShown());
    model.syncNow();  // nothing to sync with; nothing happens
    QVERIFY(!store->syncing());
  }

  void syncNowSyncsOnceWhilePressedTwice() {
    DeckStoreHarness harness;
    auto store = harness.pairedStore();
    SyncPaneModel model;
    model.setStore(store.get());
    QVERIFY(model.signedIn());
    QCOMPARE(model.accountDetail(), QString::fromLatin1(DeckStoreHarness::email));
    // The devices link follows the paired server's address.
    QCOMPARE(model.devicesURL().host(), u"127.0.0.1"_s);
    QVERIFY(store->answer(QString::fromLatin1(DeckStoreHarness::verbsCard), 3, 1));
    // Lets the model pick up the store's change notice before its text is read.
    settleEvents();
    QCOMPARE(model.waitingDetail(), u"1 answer given on this computer, sent with the next sync."_s);
    QCOMPARE(model.statusSymbol(), turning);
    harness.service().clearLog();
    // The single delayed response keeps the first sync in flight while the second press arrives.
    harness.service().inject({.method = "POST", .path = "/api/v1/sync", .delay = std::chrono::milliseconds(300), .uses = 1});
    QVERIFY(model.syncEnabled());
    model.syncNow();
    // The model reports syncing as soon as it is pressed, before any reply.
    QVERIFY(model.syncing());
    QVERIFY(!model.syncEnabled());
    QCOMPARE(model.statusLine(), u"Syncing…"_s);
    // Pressed again during the sync; the count of one request below shows that this press sent
    // nothing.
    model.syncNow();
    QTRY_VERIFY(!model.syncing());
    QCOMPARE(syncRequests(harness.service()), 1);
    QVERIFY(!model.waitingShown());
    QCOMPARE(model.statusSymbol(), fine);
    QCOMPARE(model.statusLine(), u"Up to date."_s);
    QVERIFY(model.lastSyncedLine().startsWith(u"Last synced "_s));
  }

  void theSyncOutlivesThePane() {
    DeckStoreHarness harness;
    auto store = harness.pairedStore();
    harness.service().clearLog();
    harness.service().inject({.method = "POST", .path = "/api/v1/sync", .delay = std::chrono::milliseconds(200), .uses = 1});
    {
      SyncPaneModel model;
      model.setStore(store.get());
      // The model is destroyed while the delayed request is still pending; the store still
      // finishes the sync and records when it did.
      model.syncNow();
    }
    QTRY_VERIFY(!store->syncing());
    QCOMPARE(syncRequests(harness.service()), 1);
    QVERIFY(store->lastSyncedAt().isValid());
  }

  void anExpiredSessionDisablesSyncNow() {
    DeckStoreHarness harness;
    auto store = harness.pairedStore();
    SyncPaneModel model;
    model.setStore(store.get());
    // Revoking the token makes the next sync come back as an expired session.
    harness.service().revoke(harness.token);
    awaitTask(store->sync());
    settleEvents();
    QVERIFY(store->sessionExpired());
    QVERIFY(!model.syncEnabled());
    QCOMPARE(model.statusSymbol(), problem);
    QCOMPARE(model.statusLine(), expiredLine);
    harness.service().clearLog();
    model.syncNow();
    settleEvents();
    QCOMPARE(syncRequests(harness.service()), 0);
  }

  void anUnreachableServiceShowsItsNoticeOverTheWaitingAnswers() {
    DeckStoreHarness harness;
    {
      auto first = harness.pairedStore();
      QVERIFY(first->answer(QString::fromLatin1(DeckStoreHarness::verbsCard), 3, 1));
      QVERIFY(first->answer(QString::fromLatin1(DeckStoreHarness::verbsCard), 4, 1));
      // The answers reach the next store only because they are flushed to disk before the first
      // store is destroyed.
      first->flushSaves();
    }
    // The collection fetch fails, so the store loads with an offline notice.
    harness.service().inject({.method = "GET", .path = "/api/v1/collection", .status = 503});
    auto store = harness.localStore();
    awaitTask(store->load());
    SyncPaneModel model;
    model.setStore(store.get());
    QVERIFY(!store->offline().isEmpty());
    QCOMPARE(model.statusLine(), store->offline());
    // The offline notice takes the line while the waiting answers keep the turning symbol,
    // matching describe's ranking.
    QCOMPARE(model.statusSymbol(), turning);
    QCOMPARE(model.waitingDetail(), u"2 answers given on this computer, sent with the next sync."_s);
    // Unlike an expired session, being offline leaves Sync Now enabled.
    QVERIFY(model.syncEnabled());
  }

  void credentialsWithoutAnEmailReadSignedIn() {
    DeckStoreHarness harness;
    auto store = harness.pairedStore(QString());
    SyncPaneModel model;
    model.setStore(store.get());
    QVERIFY(model.signedIn());
    // Credentials with no email still count as signed in and show a generic account line.
    QCOMPARE(model.accountDetail(), u"Signed in"_s);
  }

  void withoutAServerAddressTheDevicesLinkOpensTheSite() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    SyncPaneModel model;
    model.setStore(store.get());
    // A local store has no server address, so the devices link falls back to the site.
    QCOMPARE(model.devicesURL(), WebLinks::site());
  }
};

TESSALO_QT_TEST("sync_pane", SyncPaneTest)
#include "sync_pane_test.moc"
