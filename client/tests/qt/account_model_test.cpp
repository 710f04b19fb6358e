// The account model, the account cards and the sign-out sheet against the stand-in service: the
// refresh rules counted in the request log, failures, late replies, device rows, the server line,
// and the order of the sign-out paths.
#include "account/AccountCardsModel.h"
#include "account/AccountStatus.h"
#include "account/SignOutSheetModel.h"
#include "DeckStoreHarness.h"
#include "foundation/JsonCoding.h"
#include "QtTestPrograms.h"
#include "TestHelpers.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;
using Fault = testing::StandIn::Fault;

namespace {

// The problem text expected after a 401 answer; in that case the held account info is dropped as
// well.
const QString expired = u"The server no longer recognizes this device. Sign in again to see the account."_s;

// An account answer the stand-in cannot make: two entries marked as this device, a phone that
// never synced and a web session with a sync time.
std::string handMadeAccount() {
  // Builds one device entry of the account answer; the sync time is added separately, only for the
  // entries that need one.
  const auto device = [](const char* id, const char* name, const char* platform, bool thisDevice) {
    return nlohmann::json{{"id", id}, {"name", name}, {"platform", platform}, {"this_device", thisDevice}};
  };
  nlohmann::json phone = device("d3", "Ada's phone", "ios", false);
  // An explicit null sync time, which the cards show as "not synced yet".
  phone["last_synced_at_ms"] = nullptr;
  nlohmann::json browser = device("d4", "Browser", "web", false);
  browser["last_synced_at_ms"] = 1700000000000;
  return nlohmann::json{{"email", "ada@example.com"},
                        {"devices", {device("d1", "Desk", "linux", true), device("d2", "Laptop", "macos", true),
                                     phone, browser}}}
      .dump();
}

}  // namespace

class AccountModelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeckStoreHarness> harness;
  // The status the cards and the sheet read; it takes its clock from nowMs and writes its events
  // into the harness's recorder.
  std::unique_ptr<AccountStatus> status;
  // Fixed start time of the status's clock; tests advance it by hand to cross or to stay inside
  // the refresh window.
  qint64 nowMs = 1'700'000'000'000;

  testing::StandIn& service() { return harness->service(); }

  // Counts only exact matches of the account path; each comparison adds 1 or 0.
  int accountReads() {
    int count = 0;
    for (const auto& request : service().requests()) count += request.target == "/api/v1/account";
    return count;
  }

  // The first call adds a device and keeps its token, so every later call reuses that device and
  // only the email varies.
  Server::Credentials credentials(std::optional<QString> email = u"ada@example.com"_s) {
    if (harness->token.empty()) harness->token = service().addDevice(DeckStoreHarness::email);
    return {QUrl(qs(service().baseUrl())), qs(service().deviceId(harness->token)), qs(harness->token),
            std::move(email)};
  }

  static QString qs(const std::string& text) { return QString::fromStdString(text); }

  QStringList kinds() {
    QStringList found;
    for (const auto& event : harness->recorder.events()) found.append(event.kind);
    return found;
  }

  // UTC and en_US fix the time and date formats the device rows are compared against. The status
  // is set before the store, so the cards already have a status when the store is attached.
  std::unique_ptr<AccountCardsModel> cardsOver(Store* store) {
    auto cards = std::make_unique<AccountCardsModel>();
    cards->setStatus(status.get());
    cards->zone = QTimeZone::utc();
    cards->locale = QLocale(u"en_US"_s);
    cards->setStore(store);
    return cards;
  }

 private slots:
  void init() {
    harness = std::make_unique<DeckStoreHarness>();
    status = std::make_unique<AccountStatus>(AccountStatus::Services{[this] { return nowMs; }, &harness->recorder});
  }
  // The status goes first, because it holds a pointer to the harness's recorder.
  void cleanup() {
    status.reset();
    harness.reset();
  }

  // Each row first reads once, then changes the clock, the address or the record before a second
  // refresh. The rows expect a second read after six seconds but not after one, and none when the
  // first read time lies in the future.
  void refreshRules_data() {
    QTest::addColumn<QString>("before");  // what happens between the first read and the second call
    QTest::addColumn<QVariant>("email");  // the credentials' address for the second call
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("reads");
    const QVariant ada = u"ada@example.com"_s;
    QTest::newRow("same address a second later") << u"1s"_s << ada << false << 1;
    QTest::newRow("other address a second later") << u"1s"_s << QVariant(u"bea@example.com"_s) << false << 2;
    QTest::newRow("no address while a record is held") << u"1s"_s << QVariant() << false << 2;
    QTest::newRow("forced a second later") << u"1s"_s << ada << true << 2;
    QTest::newRow("same address six seconds later") << u"6s"_s << ada << false << 2;
    QTest::newRow("read time in the future") << u"-60s"_s << ada << false << 1;
    QTest::newRow("after clear") << u"clear"_s << ada << false << 2;
  }
  void refreshRules() {
    QFETCH(QString, before);
    QFETCH(QVariant, email);
    QFETCH(bool, force);
    QFETCH(int, reads);
    QVERIFY(awaitTask(status->refresh(credentials(), false)));
    QVERIFY(status->info());
    const qint64 firstRead = *status->readAt();
    if (before == u"clear"_s) {
      status->clear();
      QVERIFY(!status->info() && !status->readAt());
    } else {
      // "6s" gives chopped(1) = "6", which is 6 × 1000 = 6000 ms added; "-60s" moves the clock
      // back 60000 ms, so the read time ends up in the future.
      nowMs += qint64(before.chopped(1).toInt()) * 1000;
    }
    const std::optional<QString> address = email.isNull() ? std::nullopt : std::optional(email.toString());
    QVERIFY(awaitTask(status->refresh(credentials(address), force)));
    QCOMPARE(accountReads(), reads);
    // When no second read happens, the time of the first read is kept unchanged.
    if (reads == 1) QCOMPARE(*status->readAt(), firstRead);
    QVERIFY(!status->loading());
  }

  // Refreshing without credentials empties the info even when forced, yet it sends no request,
  // shows no problem and keeps the last read time.
  void noCredentialsEmptiesWithoutAsking() {
    QVERIFY(awaitTask(status->refresh(credentials(), false)));
    const auto readAt = status->readAt();
    QVERIFY(awaitTask(status->refresh(std::nullopt, true)));
    QVERIFY(!status->info());
    QVERIFY(!status->problem());
    QCOMPARE(status->readAt(), readAt);
    QCOMPARE(accountReads(), 1);
  }

  void aRefreshDuringARead_data() {
    QTest::addColumn<bool>("force");
    QTest::newRow("unforced") << false;
    QTest::newRow("forced") << true;
  }
  void aRefreshDuringARead() {
    QFETCH(bool, force);
    // With uses = 1 only the first request is delayed by 200 ms, which keeps that read in flight
    // while the second refresh runs.
    service().inject(Fault{.method = "GET", .path = "/api/v1/account", .delay = std::chrono::milliseconds(200), .uses = 1});
    auto first = status->refresh(credentials(), false);
    QVERIFY(status->loading());
    // The second refresh returns while the first read is still loading, and it adds no request of
    // its own, whether forced or not.
    QVERIFY(awaitTask(status->refresh(credentials(), force)));
    QVERIFY(status->loading());
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(!status->loading());
    QCOMPARE(accountReads(), 1);
  }

  void failures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("keepsInfo");
    QTest::newRow("401") << 401 << u"{\"error\":\"unauthorized\"}"_s << expired << false;
    QTest::newRow("500") << 500 << u"{}"_s << u"The server answered 500 Internal Server Error."_s << true;
    QTest::newRow("no devices") << 200 << u"{\"email\":\"ada@example.com\"}"_s
                                << u"The account could not be read: the data could not be read ("_s << true;
    QTest::newRow("device without this_device")
        << 200 << u"{\"email\":\"a@b.c\",\"devices\":[{\"id\":\"1\",\"name\":\"n\",\"platform\":\"web\"}]}"_s
        << u"The account could not be read: the data could not be read ("_s << true;
  }
  // The int that QFETCH names status hides the member, so the member is reached through this
  // throughout.
  void failures() {
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, problem);
    QFETCH(bool, keepsInfo);
    QVERIFY(awaitTask(this->status->refresh(credentials(), false)));
    const auto held = this->status->info();
    const auto readAt = this->status->readAt();
    nowMs += 1000;
    // A fault without uses stays in force until clearFaults runs.
    service().inject(Fault{.method = "GET", .path = "/api/v1/account", .status = status, .body = body.toStdString()});
    QVERIFY(awaitTask(this->status->refresh(credentials(), true)));
    QVERIFY2(this->status->problemText().startsWith(problem), qPrintable(this->status->problemText()));
    QCOMPARE(this->status->info().has_value(), keepsInfo);
    if (keepsInfo) QCOMPARE(this->status->info()->devices.size(), held->devices.size());
    // A failed read leaves the time of the last good read unchanged.
    QCOMPARE(this->status->readAt(), readAt);
    QCOMPARE(kinds().count(u"account.read-failed"_s), 1);
    QVERIFY(!this->status->loading());
    // The next good read clears the problem.
    service().clearFaults();
    QVERIFY(awaitTask(this->status->refresh(credentials(), true)));
    QVERIFY(!this->status->problem());
    // Two read events: the first good read and the one that recovered.
    QCOMPARE(kinds().count(u"account.read"_s), 2);
  }

  // A slow answer for the account signed out of must not come back over the next account's.
  void aLateReplyAfterClearIsDropped() {
    // A second account with its own device, so its answer can be told apart from Ada's by the
    // email.
    service().addAccount("bea@example.com", "pw", "Bea");
    const std::string beaToken = service().addDevice("bea@example.com", "Bea's desk");
    const Server::Credentials bea{QUrl(qs(service().baseUrl())), qs(service().deviceId(beaToken)), qs(beaToken),
                                  u"bea@example.com"_s};
    // Only the first request, Ada's, is delayed by 300 ms; Bea's read answers at once.
    service().inject(Fault{.method = "GET", .path = "/api/v1/account", .delay = std::chrono::milliseconds(300), .uses = 1});
    auto ada = status->refresh(credentials(), false);
    status->clear();
    QVERIFY(awaitTask(status->refresh(bea, false)));
    QCOMPARE(status->info()->email, u"bea@example.com"_s);
    // Ada's late answer arrives after Bea's record is held and must not replace it.
    QVERIFY(awaitTask(std::move(ada)));
    QCOMPARE(status->info()->email, u"bea@example.com"_s);
    QVERIFY(!status->loading());
    QCOMPARE(accountReads(), 2);
  }

  void deviceKinds_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("icon");
    QTest::newRow("macos") << u"macos"_s << u"Mac"_s << u"laptopcomputer"_s;
    QTest::newRow("ios") << u"ios"_s << u"iPhone"_s << u"iphone"_s;
    QTest::newRow("ipados") << u"ipados"_s << u"iPad"_s << u"ipad"_s;
    QTest::newRow("web") << u"web"_s << u"Web"_s << u"desktopcomputer"_s;
    QTest::newRow("linux") << u"linux"_s << u"Computer"_s << u"desktopcomputer"_s;
    QTest::newRow("Web") << u"Web"_s << u"Device"_s << u"desktopcomputer"_s;
    QTest::newRow("macos with a space") << u"macos "_s << u"Device"_s << u"desktopcomputer"_s;
    QTest::newRow("empty") << QString() << u"Device"_s << u"desktopcomputer"_s;
  }
  // Platforms are matched exactly: "Web" with a capital letter, a trailing space or an empty value
  // all fall back to "Device" with the desktop icon.
  void deviceKinds() {
    QFETCH(QString, platform);
    QFETCH(QString, kind);
    QFETCH(QString, icon);
    QCOMPARE(AccountStatus::kind(platform), kind);
    QCOMPARE(deviceIcon(platform), icon);
  }

  void serverLine_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("line");
    QTest::newRow("the service's host, another port") << u"http://127.0.0.1:9"_s << u"On 127.0.0.1."_s;
    QTest::newRow("another server") << u"https://cards.lan:8443"_s
                                    << u"On cards.lan, a server other than 127.0.0.1."_s;
    QTest::newRow("no credentials") << QString() << u"On 127.0.0.1."_s;
  }
  void serverLine() {
    QFETCH(QString, base);
    QFETCH(QString, line);
    harness->serverAddress = harness->serviceAddress();
    auto store = harness->localStore();
    if (!base.isEmpty()) {
      // The credentials are written after the store is made; the cards read them when serverLine
      // is asked for.
      const Server::Credentials stored{QUrl(base), u"device"_s, u"token"_s, std::nullopt};
      harness->keychain.items.insert(u"current"_s, json::encode(stored));
    }
    auto cards = cardsOver(store.get());
    QCOMPARE(cards->serverLine(), line);
  }

  void initials_data() {
    QTest::addColumn<QVariant>("email");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("address");
    QTest::newRow("no address") << QVariant() << u"?"_s << u"This device"_s;
    QTest::newRow("empty address") << QVariant(QString(u""_s)) << QString() << QString();
    QTest::newRow("a letter and its accent") << QVariant(u"n\u0303and\u00fa@example.com"_s) << u"N\u0303"_s
                                             << u"n\u0303and\u00fa@example.com"_s;
  }
  // An absent address shows "?" and "This device". A base letter keeps its combining mark when it
  // is uppercased, so "n" with a tilde becomes "N" with a tilde.
  void initials() {
    QFETCH(QVariant, email);
    QFETCH(QString, initial);
    QFETCH(QString, address);
    auto store = harness->pairedStore(email.isNull() ? QString() : email.toString());
    if (!email.isNull() && email.toString().isEmpty()) {
      // This overwrites the paired credentials with an email that is set but empty, so the cards
      // see an address that exists and is empty, not one that is missing.
      const Server::Credentials stored{QUrl(qs(service().baseUrl())), u"d"_s, u"t"_s, QString()};
      harness->keychain.items.insert(u"current"_s, json::encode(stored));
    }
    auto cards = cardsOver(store.get());
    QVERIFY(cards->signedIn());
    QCOMPARE(cards->initial(), initial);
    QCOMPARE(cards->address(), address);
  }

  void eightOtherDevicesShowSix() {
    // Odd numbers are phones and even numbers are computers, so Device 1 shows as an iPhone.
    for (int i = 1; i <= 8; ++i) {
      service().addDevice(DeckStoreHarness::email, "Device " + std::to_string(i), i % 2 ? "ios" : "linux");
    }
    auto store = harness->pairedStore();
    auto cards = cardsOver(store.get());
    cards->setActive(true);
    waitFor([&] { return status->info().has_value(); });
    QVERIFY(status->info());
    // All eight other devices are held, but only the first six become rows, from Device 1 to
    // Device 6.
    QCOMPARE(cards->otherDevices().size(), 8);
    const QVariantList rows = cards->devices();
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.first().toMap()[u"name"_s].toString(), u"Device 1"_s);
    QCOMPARE(rows.first().toMap()[u"detail"_s].toString(), u"iPhone, not synced yet."_s);
    QCOMPARE(rows.first().toMap()[u"icon"_s].toString(), u"iphone"_s);
    QCOMPARE(rows.last().toMap()[u"name"_s].toString(), u"Device 6"_s);
    QCOMPARE(cards->devicesTitle(), u"Signing one out"_s);
    QCOMPARE(cards->devicesDetail(), u"From Settings on 127.0.0.1. It stops syncing at once and keeps studying from its own copy."_s
                                         .replace(u"127.0.0.1"_s, cards->serviceHost()));
    QCOMPARE(cards->thisDeviceDetail(), u"Desk. Signing out ends its sign-in on the server too."_s);
  }

  void devicesOfAHandMadeRecord() {
    auto store = harness->pairedStore();
    service().inject(Fault{.method = "GET", .path = "/api/v1/account", .status = 200, .body = handMadeAccount()});
    auto cards = cardsOver(store.get());
    cards->setActive(true);
    waitFor([&] { return status->info().has_value(); });
    QVERIFY(status->info());
    // The first of two entries marked as this device names it.
    QCOMPARE(cards->thisDeviceDetail(), u"Desk. Signing out ends its sign-in on the server too."_s);
    const QVariantList rows = cards->devices();
    // Both entries marked as this device stay out of the rows, which leaves only the phone and the
    // web session.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toMap()[u"detail"_s].toString(), u"iPhone, not synced yet."_s);
    QCOMPARE(rows[1].toMap()[u"icon"_s].toString(), u"desktopcomputer"_s);
    const QString time = rows[1].toMap()[u"detail"_s].toString();
    // 2023-11-14 22:13:20 UTC; ICU puts a narrow space before the mark.
    QVERIFY2(time == u"Web, synced Nov 14, 10:13\u202fPM."_s || time == u"Web, synced Nov 14, 10:13 PM."_s,
             qPrintable(time));
  }

  void noRecordFallsBack() {
    auto store = harness->pairedStore();
    // With every account read failing, the cards fall back to the stored credentials' email and
    // the store's own device name.
    service().inject(Fault{.method = "GET", .path = "/api/v1/account", .status = 500, .body = "{}"});
    auto cards = cardsOver(store.get());
    cards->setActive(true);
    waitFor([&] { return !status->loading() && status->problem().has_value(); });
    QCOMPARE(cards->address(), u"ada@example.com"_s);
    QCOMPARE(cards->thisDeviceDetail(), u"Test desk. Signing out ends its sign-in on the server too."_s);
    QVERIFY(cards->devices().isEmpty());
    QCOMPARE(cards->devicesTitle(), u"Your other devices"_s);
  }

  void allDevicesMarkedAsThisOne() {
    auto store = harness->pairedStore();
    auto cards = cardsOver(store.get());
    cards->setActive(true);
    waitFor([&] { return status->info().has_value(); });
    QCOMPARE(status->info()->devices.size(), 1);
    QVERIFY(cards->devices().isEmpty());
    QCOMPARE(cards->devicesTitle(), u"Your other devices"_s);
  }

  // Shown once, the cards read once; a new stored address reads again at once.
  void theCardsRefreshOnShowingAndOnANewAddress() {
    auto store = harness->pairedStore();
    auto cards = cardsOver(store.get());
    QCOMPARE(accountReads(), 0);
    cards->setActive(true);
    waitFor([&] { return status->info().has_value(); });
    QCOMPARE(accountReads(), 1);
    // modeChanged with unchanged credentials does not read the account again.
    emit store->modeChanged();
    settleEvents();
    QCOMPARE(accountReads(), 1);
    Server::Credentials other = *store->credentials();
    other.email = u"ada@new.example"_s;
    harness->keychain.items.insert(u"current"_s, json::encode(other));
    // The changed stored email makes the same signal trigger a fresh read.
    emit store->modeChanged();
    waitFor([&] { return accountReads() == 2 && !status->loading(); });
    QCOMPARE(accountReads(), 2);
  }

  void signInAgainSignsOutEmptiesThenOpensTheSheet() {
    auto store = harness->pairedStore();
    QVERIFY(awaitTask(status->refresh(store->credentials(), false)));
    SettingsWindowState state;
    SettingsActions actions;
    actions.setTarget(&state);
    auto cards = cardsOver(store.get());
    cards->setActions(&actions);
    bool inOrder = false;
    connect(&state, &SettingsWindowState::signingInChanged, this,
            [&] { inOrder = store->mode() == Store::Mode::local && !status->info(); });
    cards->signInAgain();
    QVERIFY(state.signingIn());
    QVERIFY(inOrder);
    QVERIFY(!cards->signedIn());
  }

  void signOutNotice_data() {
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("notice");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one") << 1
                         << u"1 answer on this computer has not reached the server yet. Sync First sends it now; "
                            "otherwise it waits here and goes up the next time you sign in with this account."_s;
    QTest::newRow("two") << 2
                         << u"2 answers on this computer have not reached the server yet. Sync First sends them now; "
                            "otherwise they wait here and go up the next time you sign in with this account."_s;
  }
  void signOutNotice() {
    QFETCH(int, pending);
    QFETCH(QString, notice);
    auto store = harness->pairedStore();
    for (int i = 0; i < pending; ++i) QVERIFY(store->answer(QString::fromLatin1(DeckStoreHarness::verbsCard), 3, 4));
    SignOutSheetModel sheet;
    sheet.setStatus(status.get());
    sheet.setStore(store.get());
    QCOMPARE(sheet.notice(), notice);
    QCOMPARE(sheet.syncFirstShown(), pending > 0);
    QCOMPARE(sheet.heading(), u"Sign out of ada@example.com?"_s);
  }

  void signOutHeadingWithoutAddress() {
    // pairedStore with an empty address stores credentials without an email, and no status is set,
    // so the heading falls back to the general wording.
    auto store = harness->pairedStore(QString());
    SignOutSheetModel sheet;
    sheet.setStore(store.get());
    QCOMPARE(sheet.heading(), u"Sign out of this account?"_s);
  }

  void syncFirstIsOffWhileSyncing() {
    auto store = harness->pairedStore();
    QVERIFY(store->answer(QString::fromLatin1(DeckStoreHarness::verbsCard), 3, 4));
    SignOutSheetModel sheet;
    sheet.setStatus(status.get());
    sheet.setStore(store.get());
    QVERIFY(sheet.syncFirstEnabled());
    // The delayed sync keeps syncing true long enough for the check below; once it ends, the
    // pending answer has been sent and the notice disappears.
    service().inject(Fault{.method = "POST", .path = "/api/v1/sync", .delay = std::chrono::milliseconds(300), .uses = 1});
    sheet.syncFirst();
    QVERIFY(store->syncing());
    QVERIFY(!sheet.syncFirstEnabled());
    waitFor([&] { return !store->syncing(); });
    QCOMPARE(sheet.notice(), QString());
    QVERIFY(!sheet.syncFirstShown());
  }

  void signOutSignsOutEmptiesThenCloses() {
    auto store = harness->pairedStore();
    QVERIFY(awaitTask(status->refresh(store->credentials(), false)));
    SignOutSheetModel sheet;
    sheet.setStatus(status.get());
    sheet.setStore(store.get());
    bool inOrder = false;
    connect(&sheet, &SignOutSheetModel::succeeded, this,
            [&] { inOrder = store->mode() == Store::Mode::local && !status->info(); });
    sheet.signOut();
    QVERIFY(inOrder);
    QVERIFY(!store->credentials());
  }
};

// Registers the test under "account_model", the first argument that selects it in the combined
// test program.
TESSALO_QT_TEST("account_model", AccountModelTest)
#include "account_model_test.moc"
