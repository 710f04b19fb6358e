// The deck list's view models on a real store: masthead, list head, empty state, footer,
// notices, tiles and the priorities card.
#include "account/AccountStatus.h"
#include "decks/DeckListModel.h"
#include "decks/DeckListNoticesModel.h"
#include "decks/DeckListPageModel.h"
#include "decks/MastheadModel.h"
#include "DeckStoreHarness.h"
#include "QtTestPrograms.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

class DeckListTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A fixed locale makes number grouping ("1,234") and language names predictable. TZ is set for
    // the date wording such as "Updated today".
    QLocale::setDefault(QLocale(u"en_US"_s));
    qputenv("TZ", "Europe/Berlin");
  }

  void accountInitial_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("initial");
    QTest::newRow("lower-case letter") << u"ada@example.com"_s << u"A"_s;
    QTest::newRow("digit") << u"9lives@example.com"_s << u"9"_s;
    QTest::newRow("accented letter") << u"\u00e9mile@example.com"_s << u"\u00c9"_s;
    // The initial is taken per whole character: a letter followed by a combining acute becomes "E"
    // with the mark still attached.
    QTest::newRow("letter and combining mark") << u"e\u0301mile@example.com"_s << u"E\u0301"_s;
    // No email gives no initial.
    QTest::newRow("none") << QString() << QString();
  }

  void accountInitial() {
    QFETCH(QString, email);
    QFETCH(QString, initial);
    QCOMPARE(AccountStatus::initialOf(email), initial);
  }

  void mastheadSignedOutAndIn() {
    DeckStoreHarness harness;
    auto local = harness.localStore();
    MastheadModel masthead;
    masthead.setStore(local.get());
    // The masthead takes the store's state through the event loop, so events are settled before
    // every check.
    settleEvents();
    QVERIFY(!masthead.syncShown());
    QCOMPARE(masthead.accountInitial(), QString());
    QCOMPARE(masthead.accountName(), u"Account, not signed in"_s);
    QCOMPARE(masthead.accountTip(), u"Not signed in"_s);

    auto paired = harness.pairedStore();
    masthead.setStore(paired.get());
    settleEvents();
    QVERIFY(masthead.syncShown());
    QCOMPARE(masthead.accountInitial(), u"A"_s);
    QCOMPARE(masthead.accountName(), u"Account, signed in as ada@example.com"_s);
    QCOMPARE(masthead.accountTip(), u"Signed in as ada@example.com"_s);

    // Signing out reads the keychain again, once, on the change of mode.
    paired->signOut();
    settleEvents();
    QVERIFY(!masthead.syncShown());
    QCOMPARE(masthead.accountTip(), u"Not signed in"_s);
  }

  void credentialsWithoutEmailCountAsSignedOut() {
    DeckStoreHarness harness;
    // Credentials with an empty email: syncing still shows, but the account reads as not signed
    // in.
    auto paired = harness.pairedStore(QString());
    MastheadModel masthead;
    masthead.setStore(paired.get());
    settleEvents();
    QVERIFY(masthead.syncShown());
    QCOMPARE(masthead.accountInitial(), QString());
    QCOMPARE(masthead.accountName(), u"Account, not signed in"_s);
  }

  void emptyCollectionTexts() {
    DeckStoreHarness harness;
    auto local = harness.localStore();
    DeckListPageModel page;
    page.setStore(local.get());
    QVERIFY(page.local());
    QVERIFY(page.empty());
    QVERIFY(page.emptyText().startsWith(u"Make a deck and start adding cards."_s));
    QVERIFY(page.emptyHint().startsWith(u"Signing in adds syncing"_s));
    // The empty local collection still lists two facts: zero reviews, and that it lives on this
    // device only.
    QCOMPARE(page.facts(), (QStringList{u"0 reviews in this collection"_s, u"On this device only."_s}));

    DeckListModel tiles;
    tiles.setStore(local.get());
    QCOMPARE(tiles.count(), 0);
    QVERIFY(!tiles.prioritiesShown());
  }

  void footerFacts() {
    DeckStoreHarness harness;
    auto local = harness.localStore();
    const auto deck = local->addDeck(u"Verbs"_s, std::nullopt);
    const Server::Card card = DeckStoreHarness::basicCard(deck->id, u"hablar"_s);
    local->saveCard(card);
    // One answer is recorded, so the first fact turns singular below.
    QVERIFY(local->answer(card.id, 3, 2));
    DeckListPageModel page;
    page.setStore(local.get());
    QVERIFY(!page.empty());
    QCOMPARE(page.facts(), (QStringList{u"1 review in this collection"_s, u"On this device only."_s}));

    // The same page is moved to a signed-in store, and its second fact changes to the sync
    // wording.
    auto paired = harness.pairedStore();
    page.setStore(paired.get());
    settleEvents();
    QVERIFY(!page.local());
    QCOMPARE(page.facts().size(), 2);
    QVERIFY(page.facts()[1].startsWith(u"Synced "_s));
    QVERIFY(paired->answer(QString::fromLatin1(DeckStoreHarness::verbsCard), 3, 2));
    settleEvents();
    // An answer not yet sent replaces the "Synced" line with the number waiting to upload.
    QCOMPARE(page.facts()[1], u"1 waiting to upload. They are already counted here."_s);
  }

  void unreadableFileNotice() {
    DeckStoreHarness harness;
    // The file is corrupted before the store opens it, so the store starts with the read error.
    harness.write(u"collection.json"_s, "not json at all");
    auto store = harness.localStore();
    DeckListNoticesModel notices;
    notices.setStore(store.get());
    QVERIFY(notices.any());
    QVERIFY(notices.fileShown());
    QCOMPARE(notices.fileTitle(), u"Your collection file could not be read"_s);
    QVERIFY(notices.dismissShown());
    QVERIFY(notices.showInFilesShown());
    QVERIFY(!notices.syncShown());
    // Dismissing hides only the file notice; with nothing else to show, any() becomes false.
    notices.dismiss();
    settleEvents();
    QVERIFY(!notices.fileShown());
    QVERIFY(!notices.any());
    // The kept copy is still named.
    QVERIFY(notices.showInFilesShown());
  }

  void blockedWriteNotice() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    DeckListNoticesModel notices;
    notices.setStore(store.get());
    QVERIFY(!notices.any());
    // A folder in the file's place cannot be replaced by a file.
    QDir().mkpath(harness.path(u"collection.json"_s));
    store->addDeck(u"Verbs"_s, std::nullopt);
    store->flushSaves();
    settleEvents();
    QCOMPARE(notices.fileTitle(), u"Not saving"_s);
    // The notice body is exactly the store's save error text.
    QCOMPARE(notices.fileBody(), store->saveError());
    // A failing write offers neither dismiss nor show-in-files.
    QVERIFY(!notices.dismissShown());
    QVERIFY(!notices.showInFilesShown());
  }

  void supportMailNeedsAHost() {
    DeckListNoticesModel notices;
    // A file URL has no host, so no support address can be made from it.
    notices.setSite(QUrl(u"file:///nowhere"_s));
    QCOMPARE(notices.supportMail(), QUrl());
    notices.setSite(QUrl(u"https://tessalo.example/"_s));
    // With a host, the address is support@ followed by that host.
    QCOMPARE(notices.supportMail(), QUrl(u"mailto:support@tessalo.example"_s));
  }

  void expiredSignInNotice() {
    DeckStoreHarness harness;
    auto store = harness.pairedStore();
    DeckListNoticesModel notices;
    notices.setStore(store.get());
    // The token is revoked on the service side, so the next sync is refused.
    harness.service().revoke(harness.token);
    // The answer leaves something to upload, so the sync actually contacts the service.
    QVERIFY(store->answer(QString::fromLatin1(DeckStoreHarness::verbsCard), 3, 1));
    awaitTask(store->sync());
    settleEvents();
    QVERIFY(notices.syncShown());
    QCOMPARE(notices.syncTitle(), u"Sign-in expired"_s);
    QCOMPARE(notices.syncAction(), u"Sign In Again"_s);
    QCOMPARE(notices.syncBody(), store->offline());
    // Pressing the action must emit one pairing request and drop the store to local mode at once.
    QSignalSpy pairing(&notices, &DeckListNoticesModel::pairingRequested);
    notices.syncActionPressed();
    QCOMPARE(pairing.size(), 1);
    QCOMPARE(store->mode(), Store::Mode::local);
    settleEvents();
    QVERIFY(!notices.syncShown());
  }

  void serviceDownNotice() {
    DeckStoreHarness harness;
    // A paired store is opened and closed first, so the harness folder holds a signed-in
    // collection.
    auto first = harness.pairedStore();
    first.reset();
    // The store opened next meets a 503 on the collection fetch and falls back to what it has.
    harness.service().inject({.method = "GET", .path = "/api/v1/collection", .status = 503});
    auto store = harness.localStore();
    awaitTask(store->load());
    DeckListNoticesModel notices;
    notices.setStore(store.get());
    QVERIFY(notices.syncShown());
    QCOMPARE(notices.syncTitle(), u"Working from the last copy"_s);
    QCOMPARE(notices.syncIcon(), u"wifi.slash"_s);
    QCOMPARE(notices.syncAction(), u"Try Again"_s);
    // Choosing this device only turns the store local, and the sync notice goes away.
    notices.useThisDeviceOnly();
    settleEvents();
    QCOMPARE(store->mode(), Store::Mode::local);
    QVERIFY(!notices.syncShown());
  }

  void localTiles() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const auto verbs = store->addDeck(u"Verbs"_s, u"pt-BR"_s);
    // xq-ZZ is a code with no language name, so its tile shows the code itself.
    const auto nouns = store->addDeck(u"Nouns"_s, u"xq-ZZ"_s);
    store->addDeck(u"Empty"_s, std::nullopt);
    store->saveCard(DeckStoreHarness::basicCard(verbs->id, u"falar"_s));
    store->saveCard(DeckStoreHarness::basicCard(verbs->id, u"comer"_s));
    store->saveCard(DeckStoreHarness::basicCard(nouns->id, u"casa"_s));
    DeckListModel tiles;
    tiles.setStore(store.get());
    // Tiles are filled in after setStore, so the test waits with QTRY until they are ready.
    QTRY_VERIFY(tiles.filled());
    QCOMPARE(tiles.count(), 3);
    // Reads one role of one row.
    const auto role = [&tiles](int row, int role) { return tiles.data(tiles.index(row), role); };
    QCOMPARE(role(0, DeckListModel::NameRole).toString(), u"Verbs"_s);
    QCOMPARE(role(0, DeckListModel::CountsRole).toString(), u"2 cards"_s);
    // pt-BR is shown by language name only, "Portuguese".
    QCOMPARE(role(0, DeckListModel::ReadInRole).toString(), u"Read in Portuguese"_s);
    QCOMPARE(role(0, DeckListModel::GlanceRole).toString(), u"Not studied yet \u00b7 Updated today"_s);
    QCOMPARE(role(0, DeckListModel::DueTextRole).toString(), u"2 due"_s);
    QVERIFY(role(0, DeckListModel::DueLitRole).toBool());
    // A deck with cards that were never studied has mastery 0, while the empty deck's -1 marks no
    // value.
    QCOMPARE(role(0, DeckListModel::MasteryRole).toInt(), 0);
    QCOMPARE(role(2, DeckListModel::MasteryRole).toInt(), -1);
    QCOMPARE(role(1, DeckListModel::CountsRole).toString(), u"1 card"_s);
    QCOMPARE(role(1, DeckListModel::ReadInRole).toString(), u"Read in xq-ZZ"_s);
    QCOMPARE(role(2, DeckListModel::CountsRole).toString(), u"0 cards"_s);
    QCOMPARE(role(2, DeckListModel::ReadInRole).toString(), QString());
    QCOMPARE(role(2, DeckListModel::DueTextRole).toString(), u"Nothing due"_s);
    QVERIFY(!role(2, DeckListModel::DueLitRole).toBool());
    QCOMPARE(role(2, DeckListModel::TagRole).toString(), QString());
    // A local collection has no priority decks.
    QVERIFY(!tiles.prioritiesShown());

    // A deck removed from the store leaves its row at once; the others keep theirs.
    QSignalSpy resets(&tiles, &QAbstractItemModel::modelReset);
    // A deleted deck must remove one row, not reset the whole model.
    QSignalSpy removed(&tiles, &QAbstractItemModel::rowsRemoved);
    store->deleteDeck(nouns->id);
    settleEvents();
    QCOMPARE(tiles.count(), 2);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(resets.size(), 0);
  }

  void unfilledTileShowsNoPillText() {
    DeckTile tile;
    // A tile not yet filled shows no pill text, rather than claiming nothing is due.
    QCOMPARE(DeckListModel::dueText(tile), QString());
    tile.filled = true;
    QCOMPARE(DeckListModel::dueText(tile), u"Nothing due"_s);
    tile.due = 1234;
    // The due count is grouped by the en_US locale: 1234 becomes "1,234".
    QCOMPARE(DeckListModel::dueText(tile), u"1,234 due"_s);
  }

  void prioritiesCard() {
    DeckStoreHarness harness;
    // The harness's signed-in collection holds the priority decks Verbs and Nouns, in that order.
    auto store = harness.pairedStore();
    DeckListModel tiles;
    tiles.setStore(store.get());
    QTRY_VERIFY(tiles.filled());
    QVERIFY(tiles.prioritiesShown());
    QVERIFY(tiles.prioritiesEnabled());
    QCOMPARE(tiles.priorityDeckNames(), (QStringList{u"Verbs"_s, u"Nouns"_s}));
    QCOMPARE(tiles.prioritiesSentence(), u"Verbs and Nouns, mixed into one session, the first ones first."_s);
    QCOMPARE(tiles.data(tiles.index(0), DeckListModel::TagRole).toString(), u"Priority"_s);
    // Only the first priority deck is tagged "Priority"; later ones are tagged "Priority, after".
    QCOMPARE(tiles.data(tiles.index(1), DeckListModel::TagRole).toString(), u"Priority, after"_s);
    QCOMPARE(tiles.data(tiles.index(0), DeckListModel::ReadInRole).toString(), u"Read in Spanish"_s);
  }

  void changesFoldIntoOneRefreshAndWaitWhileCovered() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    DeckListModel tiles;
    tiles.setStore(store.get());
    QSignalSpy inserted(&tiles, &QAbstractItemModel::rowsInserted);
    // While inactive, the page is covered, and store changes must not rebuild it.
    tiles.setActive(false);
    store->addDeck(u"One"_s, std::nullopt);
    store->addDeck(u"Two"_s, std::nullopt);
    settleEvents();
    // A covered page only notes that it is stale.
    QCOMPARE(tiles.count(), 0);
    tiles.setActive(true);
    settleEvents();
    QCOMPARE(tiles.count(), 2);
    // Becoming active again brings both decks in through two row insertions.
    QCOMPARE(inserted.size(), 2);
  }
};

TESSALO_QT_TEST_GUILESS("deck_list", DeckListTest)
#include "deck_list_test.moc"
