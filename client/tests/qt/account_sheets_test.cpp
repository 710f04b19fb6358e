// The sign-in and account-creation sheets against the stand-in service: when the button is on,
// failures and the store's sentences, closing only once the hand-over is behind, one request per
// sign-up start, the wait before it, and the password kept out of every file.
#include "account/CreateAccountModel.h"
#include "account/SignInModel.h"
#include "DeckStoreHarness.h"
#include "QtTestPrograms.h"
#include "TestHelpers.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;
using Fault = testing::StandIn::Fault;

namespace {

// A fixed password that is later searched for, as UTF-8 bytes, in everything the store writes. It
// is distinctive, so any match can only mean the password itself was stored.
const QString secret = u"sesame-7f3b9c"_s;

}  // namespace

// Each slot gets a new DeckStoreHarness from init and loses it in cleanup. This way request logs,
// injected answers, accounts and files under the harness home never carry over from one test to
// the next.
class AccountSheetsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeckStoreHarness> harness;

  testing::StandIn& service() { return harness->service(); }

  // Keeps every logged request whose method and target match exactly, in log order. Counts such as
  // one POST to /api/v1/pair, and the posts[0]/posts[1] order used later, both rely on this. It
  // returns an empty vector when nothing matches.
  std::vector<testing::StandIn::LoggedRequest> requestsTo(const std::string& method, const std::string& target) {
    std::vector<testing::StandIn::LoggedRequest> found;
    for (const auto& request : service().requests()) {
      if (request.method == method && request.target == target) found.push_back(request);
    }
    return found;
  }

  std::unique_ptr<Store> localStoreOnTheService() {
    // Must come before localStore(), so the store is built with the service's own address rather
    // than whatever serverAddress held.
    harness->serverAddress = harness->serviceAddress();
    return harness->localStore();
  }

  // Every file the store and its recorder wrote.
  QByteArray everythingWritten() {
    // Flushes the recorder first, so output still held in its buffer reaches disk. A password kept
    // only in memory would otherwise escape the scan.
    harness->recorder.flush();
    QByteArray all;
    // Visits regular files at any depth under the harness home. Files that fail to open are
    // skipped, and the rest are concatenated so a single contains() checks them all.
    QDirIterator files(harness->home.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      if (file.open(QIODevice::ReadOnly)) all += file.readAll();
    }
    return all;
  }

 private slots:
  void init() { harness = std::make_unique<DeckStoreHarness>(); }
  void cleanup() { harness.reset(); }

  // The last row shows the check is for non-empty text, not trimmed text: three spaces still turn
  // the button on.
  void signInButton_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("no password") << u"ada@example.com"_s << QString() << false;
    QTest::newRow("no email") << QString() << u"pw"_s << false;
    QTest::newRow("spaces count as typed") << u"   "_s << u"pw"_s << true;
  }
  void signInButton() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    auto store = localStoreOnTheService();
    SignInModel model;
    model.setStore(store.get());
    model.setEmail(email);
    model.setPassword(password);
    QCOMPARE(model.canSubmit(), enabled);
    // Called for every row, disabled ones included, so the request count below also proves that a
    // disabled attempt sends nothing.
    model.attempt();
    if (enabled) {
      QVERIFY(model.busy());
      QVERIFY(!model.canSubmit());
      QCOMPARE(model.buttonTitle(), u"Signing In\u2026"_s);
      // Return again while the request runs starts nothing.
      model.attempt();
    }
    waitFor([&] { return !store->signingIn(); });
    // The repeated attempt made while busy would appear as a second POST; exactly one proves the
    // busy state swallows it.
    QCOMPARE(requestsTo("POST", "/api/v1/pair").size(), size_t(enabled ? 1 : 0));
  }

  void aRefusedSignInKeepsTheFields() {
    auto store = localStoreOnTheService();
    SignInModel model;
    model.setStore(store.get());
    QSignalSpy succeeded(&model, &SignInModel::succeeded);
    model.setEmail(u"ada@example.com"_s);
    model.setPassword(u"wrong"_s);
    // No account was added, so the service refuses these credentials.
    model.attempt();
    waitFor([&] { return !store->signingIn(); });
    QCOMPARE(model.error(), u"That email and password did not match."_s);
    // The typed password survives the refusal, so the user can correct it rather than retype
    // everything.
    QCOMPARE(model.password(), u"wrong"_s);
    QCOMPARE(model.buttonTitle(), u"Sign In"_s);
    QVERIFY(model.canSubmit());
    QCOMPARE(succeeded.count(), 0);
    // A new sheet starts without the old failure.
    SignInModel next;
    next.setStore(store.get());
    // A separate model on the same store opens with no error, so the failure belongs to the sheet,
    // not the store.
    next.open();
    QCOMPARE(next.error(), QString());
  }

  void anHttpAddressElsewhereIsRefusedUnsent() {
    // A plain-http address on a host other than the service's. The model must refuse it before any
    // request, so the service's log stays empty.
    harness->serverAddress = u"http://cards.example.org"_s;
    service();
    auto store = harness->localStore();
    SignInModel model;
    model.setStore(store.get());
    model.setEmail(u"ada@example.com"_s);
    model.setPassword(u"correct horse"_s);
    model.attempt();
    // Checked straight after attempt(), without waiting: the refusal is synchronous.
    QCOMPARE(model.error(), u"Tessalo signs in only over https, so that your password is never sent in clear."_s);
    QVERIFY(service().requests().empty());
  }

  // The store turns paired before it hands the collection over; a failed hand-over turns it back,
  // and the sheet must still be open to say so.
  void aFailedHandOverKeepsTheSheetOpen() {
    auto store = localStoreOnTheService();
    // Gives the store a collection to hand over once paired.
    store->addDeck(u"Kept"_s, std::nullopt);
    // Pairing itself succeeds; only the collection upload answers 500.
    service().inject(Fault{.method = "POST", .path = "/api/v1/collection", .status = 500, .body = "{}"});
    SignInModel model;
    model.setStore(store.get());
    QSignalSpy succeeded(&model, &SignInModel::succeeded);
    bool sawPaired = false;
    // The flag is OR-ed, so it records whether paired appeared at any point, even though the final
    // mode is local again.
    connect(store.get(), &Store::modeChanged, this, [&] { sawPaired |= store->mode() == Store::Mode::paired; });
    model.setEmail(u"ada@example.com"_s);
    model.setPassword(u"correct horse"_s);
    model.attempt();
    waitFor([&] { return !store->signingIn(); });
    QVERIFY(sawPaired);
    QCOMPARE(store->mode(), Store::Mode::local);
    QCOMPARE(succeeded.count(), 0);
    // The message combines the status code with its standard reason phrase.
    QCOMPARE(model.error(), u"The server answered 500 Internal Server Error."_s);
  }

  void aSignInSucceedsOnceAndForgetsThePassword() {
    // The account exists, so the first attempt fails on the password alone and the second
    // succeeds.
    service().addAccount("bea@example.com", secret.toStdString());
    auto store = localStoreOnTheService();
    {
      SignInModel wrong;
      wrong.setStore(store.get());
      wrong.setEmail(u"bea@example.com"_s);
      // The wrong password is secret plus "x", so searching for secret's bytes at the end also
      // catches this refused password if it was ever written.
      wrong.setPassword(secret + u"x"_s);
      wrong.attempt();
      waitFor([&] { return !store->signingIn(); });
      QVERIFY(!wrong.error().isEmpty());
    }
    SignInModel model;
    model.setStore(store.get());
    QSignalSpy succeeded(&model, &SignInModel::succeeded);
    model.setEmail(u"bea@example.com"_s);
    model.setPassword(secret);
    model.attempt();
    waitFor([&] { return !store->signingIn(); });
    QCOMPARE(store->mode(), Store::Mode::paired);
    QCOMPARE(succeeded.count(), 1);
    QCOMPARE(model.password(), QString());
    // The snapshot and the flushed saves push everything the store holds to disk before the scan.
    store->writeSnapshot();
    store->flushSaves();
    QVERIFY(!everythingWritten().contains(secret.toUtf8()));
  }

  // Counts user-perceived characters against a minimum of 8. Seven é (U+00E9) are 7 units and stay
  // off. Eight e+U+0301 pairs are 16 units but 8 characters. Seven 😀 are 14 UTF-16 units, yet stay
  // off. 👍🏽 is two code points counting as one, so the last row is 8.
  void createButtonCountsCharacters_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("7 letters") << u"abcdefg"_s << false;
    QTest::newRow("8 letters") << u"abcdefgh"_s << true;
    QTest::newRow("7 accented") << u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"_s << false;
    QTest::newRow("8 accented, combining marks") << u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"_s << true;
    QTest::newRow("7 emoji") << u"😀😀😀😀😀😀😀"_s << false;
    QTest::newRow("8 emoji") << u"😀😀😀😀😀😀😀👍🏽"_s << true;
  }
  void createButtonCountsCharacters() {
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    auto store = localStoreOnTheService();
    CreateAccountModel model;
    model.setStore(store.get());
    model.setEmail(u"new@example.com"_s);
    model.setPassword(password);
    // open() fetches the sign-up start with a GET; the button needs that start as well as valid
    // fields.
    model.open();
    // Until the start arrives the button stays off.
    QVERIFY(!model.canSubmit());
    waitFor([&] { return model.hasStart(); });
    QCOMPARE(requestsTo("GET", "/api/v1/sign_up").size(), size_t(1));
    QCOMPARE(model.canSubmit(), enabled);
    model.attempt();
    // Waits for the store and for the model's pre-send wait, so a late POST would still be
    // counted.
    waitFor([&] { return !store->signingIn() && !model.waiting(); });
    QCOMPARE(requestsTo("POST", "/api/v1/sign_up").size(), size_t(enabled ? 1 : 0));
  }

  // Rows give the delay delaySeconds must return for a wait and the time already elapsed. Waiting
  // past the wait leaves zero, and a negative, NaN or infinite wait also yields zero rather than a
  // negative or endless delay.
  void delays_data() {
    QTest::addColumn<double>("wait");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("delay");
    QTest::newRow("pressed half a second in") << 2.0 << 0.5 << 1.8;
    QTest::newRow("pressed five seconds in") << 2.0 << 5.0 << 0.0;
    QTest::newRow("negative wait") << -1.0 << 0.0 << 0.0;
    QTest::newRow("wait not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0.0;
    QTest::newRow("wait infinite") << std::numeric_limits<double>::infinity() << 0.0 << 0.0;
  }
  void delays() {
    QFETCH(double, wait);
    QFETCH(double, elapsed);
    QFETCH(double, delay);
    // Compared with a tolerance because the delay comes from floating-point arithmetic.
    QVERIFY(std::abs(CreateAccountModel::delaySeconds(wait, elapsed) - delay) < 1e-9);
  }

  // The wait runs on the sheet's monotonic clock from the start's arrival; closing the sheet
  // during it sends nothing.
  void theWaitRunsFromTheStartAndClosingAbandonsIt() {
    service().setSignUpWait(2);
    auto store = localStoreOnTheService();
    // Only differences in the clock matter, so it can start at any value. Advancing it by 500 ms
    // reproduces the "half a second in" row, hence the 1.8 s delay.
    qint64 clock = 10'000;
    CreateAccountModel model;
    model.monotonicMs = [&] { return clock; };
    model.setStore(store.get());
    model.setEmail(u"new@example.com"_s);
    model.setPassword(u"long enough"_s);
    model.open();
    waitFor([&] { return model.hasStart(); });
    clock += 500;
    model.attempt();
    QVERIFY(std::abs(model.lastDelay - 1.8) < 1e-9);
    QVERIFY(model.waiting());
    // Nothing shows the wait: the button keeps its words and answers presses, which merge.
    QCOMPARE(model.buttonTitle(), u"Create Account"_s);
    QVERIFY(model.canSubmit());
    model.attempt();
    model.close();
    // 2200 ms outlasts the 1.8 s delay, so a timer that survived close() would already have
    // posted.
    QTest::qWait(2200);
    QVERIFY(requestsTo("POST", "/api/v1/sign_up").empty());
    // Closing the sheet also clears its password.
    QCOMPARE(model.password(), QString());
  }

  void threeQuickPressesSendOnePost() {
    // A zero wait lets the POST leave as soon as the first press arrives.
    service().setSignUpWait(0);
    auto store = localStoreOnTheService();
    CreateAccountModel model;
    model.setStore(store.get());
    QSignalSpy succeeded(&model, &CreateAccountModel::succeeded);
    model.setEmail(u"new@example.com"_s);
    model.setPassword(secret);
    // The note names the service's host, without its port.
    QCOMPARE(model.siteNote(),
             u"By creating an account you agree to the terms and the privacy policy at 127.0.0.1."_s);
    model.open();
    waitFor([&] { return model.hasStart(); });
    model.attempt();
    model.attempt();
    // The three presses collapse into one POST and reuse the single start, so the GET count stays
    // at one as well.
    model.attempt();
    waitFor([&] { return succeeded.count() > 0; });
    QCOMPARE(store->mode(), Store::Mode::paired);
    QCOMPARE(requestsTo("POST", "/api/v1/sign_up").size(), size_t(1));
    QCOMPARE(requestsTo("GET", "/api/v1/sign_up").size(), size_t(1));
    // succeeded can arrive while the store is still signing in, so saving waits for that too.
    waitFor([&] { return !store->signingIn(); });
    store->writeSnapshot();
    store->flushSaves();
    QVERIFY(!everythingWritten().contains(secret.toUtf8()));
  }

  // A failed creation fetches a fresh start; the spent token is never sent again.
  void afterARefusalANewStartIsUsed() {
    service().setSignUpWait(0);
    // The email is already registered, so the first POST is refused.
    service().addAccount("taken@example.com", "whatever1");
    auto store = localStoreOnTheService();
    CreateAccountModel model;
    model.setStore(store.get());
    model.setEmail(u"taken@example.com"_s);
    model.setPassword(u"long enough"_s);
    model.open();
    waitFor([&] { return model.hasStart(); });
    model.attempt();
    // After the refusal the model fetches a second start by itself. Waiting for two GETs and
    // hasStart ensures the new token is in hand before retrying.
    waitFor([&] { return requestsTo("GET", "/api/v1/sign_up").size() == 2 && model.hasStart(); });
    QCOMPARE(model.error(), u"There is already an account with this email."_s);
    QCOMPARE(model.email(), u"taken@example.com"_s);
    model.setEmail(u"fresh@example.com"_s);
    model.attempt();
    waitFor([&] { return store->mode() == Store::Mode::paired && !store->signingIn(); });
    const auto posts = requestsTo("POST", "/api/v1/sign_up");
    QCOMPARE(posts.size(), size_t(2));
    // Each POST body carries its token under "start_token". Differing values show the retry used
    // the fresh start.
    const auto first = nlohmann::json::parse(posts[0].body)["start_token"];
    const auto second = nlohmann::json::parse(posts[1].body)["start_token"];
    QVERIFY(first != second);
  }

  // The service's own message is shown when it is non-blank. A whitespace-only error or an empty
  // body falls back to the generic connection message.
  void startFailures_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("with the service's words") << u"{\"error\":\"Sign-ups are paused today.\"}"_s
                                              << u"Sign-ups are paused today."_s;
    QTest::newRow("blank error") << u"{\"error\":\"  \"}"_s
                                 << u"The server could not be reached. Check the connection and try again."_s;
    QTest::newRow("no body") << QString()
                             << u"The server could not be reached. Check the connection and try again."_s;
  }
  void startFailures() {
    QFETCH(QString, body);
    QFETCH(QString, error);
    service().inject(Fault{.method = "GET", .path = "/api/v1/sign_up", .status = 503, .body = body.toStdString()});
    auto store = localStoreOnTheService();
    CreateAccountModel model;
    model.setStore(store.get());
    model.setEmail(u"new@example.com"_s);
    model.setPassword(u"long enough"_s);
    model.open();
    // fetching ends whether the start arrives or fails.
    waitFor([&] { return !model.fetching(); });
    QCOMPARE(model.error(), error);
    // Without a start the button stays off, even though email and password are valid.
    QVERIFY(!model.canSubmit());
  }

  void aStartIsAskedOnlyOfAnAcceptedAddress() {
    harness->serverAddress = u"http://cards.example.org"_s;
    service();
    auto store = harness->localStore();
    CreateAccountModel model;
    model.setStore(store.get());
    // No email or password is set, so this refusal depends on the address alone and happens at
    // open().
    model.open();
    QCOMPARE(model.error(), u"Tessalo signs in only over https, so that your password is never sent in clear."_s);
    QVERIFY(service().requests().empty());
  }
};

TESSALO_QT_TEST("account_sheets", AccountSheetsTest)
#include "account_sheets_test.moc"
