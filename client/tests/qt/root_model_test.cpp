// What the main window shows, the failure view's words and buttons, and the answers to the
// application's changes of activity, over real stores (the stand-in service for signed-in ones).
#include "app/RootModel.h"
#include "QtTestPrograms.h"
#include "ShellFixture.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>

#include <QCoro/QCoroFuture>

using namespace tessalo;
using namespace tessalo::test;

namespace {

// A keyring that answers only when the test says so, or never: its items are those of the
// harness's keychain. Any synchronous read before it has answered is the fault under test (it
// is what held the window back), so such reads are counted.
class LateKeychain final : public Keychain {
 public:
  // Starts the promise at once, so the future that prime awaits exists and stays unfinished until
  // answer() or the destructor finishes it.
  LateKeychain(FlightRecorder& recorder, MemoryKeychain& items) : Keychain(recorder), items_(items) {
    answer_.start();
  }
  ~LateKeychain() override {
    // answer() may already have finished the promise, so it is finished here only if still open. A
    // prime still waiting then sees a finished future with no result, and reads that as no answer.
    if (!answer_.future().isFinished()) answer_.finish();
  }

  // true: the keyring answers with its items; false: it never will (the limit has passed).
  void answer(bool answered) {
    // The result must be added before finish(), because prime reads the result only after its
    // await returns. answer(false) still adds a result, but a false one, so prime treats it the
    // same as having no result at all.
    answer_.addResult(answered);
    answer_.finish();
  }

  // Any read made before prime has seen the answer counts as early; the tests expect zero. After a
  // silent answer, every account reads as absent, so the store finds no sign-in even though the
  // harness items still hold it. Only after a true answer do reads reach the harness's keychain.
  std::optional<QByteArray> read(const QString& account) override {
    if (!answered_) ++earlyReads;
    if (unanswered_) return std::nullopt;
    return items_.read(account);
  }
  // Counted whether or not the keyring has answered. The sign-out tests expect zero calls, which
  // proves the store never asked to delete anything.
  void remove(const QString& account) override {
    ++removes;
    items_.remove(account);
  }
  // The account list is ignored: every account waits on the same answer. unanswered_ is true when
  // the future finished with no result (the destructor path) or with false. For example,
  // answer(true) gives resultCount 1 and result true, so unanswered_ is false and answered()
  // returns true.
  QCoro::Task<void> prime(QStringList) override {
    QFuture<bool> future = answer_.future();
    co_await future;
    answered_ = true;
    unanswered_ = future.resultCount() == 0 || !future.result();
  }
  // Reports false so the store treats this keyring as one that answers later, not on the spot.
  bool answersAtOnce() const override { return false; }
  // True only after a true answer. It is false both while waiting and after a silent answer, so
  // the store cannot tell "not yet" from "never" through this call alone.
  bool answered(const QString&) const override { return answered_ && !unanswered_; }
  QString trouble(const QString&) const override {
    // Empty unless the keyring went silent. The silent-keyring test checks that the model's
    // keyring notice begins with this exact sentence.
    return unanswered_ ? QStringLiteral("The keyring did not answer within 20 seconds.") : QString();
  }

  // Public so the tests can read them directly; nothing in this class resets them.
  int earlyReads = 0;
  int removes = 0;

 protected:
  // Writes go straight to the harness items and are not held back by the answer, unlike reads.
  int store(const QByteArray& data, const QString& account) override { return items_.write(data, account); }

 private:
  // Held by reference: the harness that owns these items must outlive this keyring. Each test
  // declares the harness first for this reason.
  MemoryKeychain& items_;
  QPromise<bool> answer_;
  bool answered_ = false;
  bool unanswered_ = false;
};

}  // namespace

// Each test builds a ShellHarness, a store, preferences and a SettingsWindowState, then a
// RootModel over them. It then drives the model through its public calls and checks content() and
// its texts.
class RootModelTest : public QObject {
  Q_OBJECT

  enum class Situation { loading, failed, localEmpty, localWithDeck, pairedEmpty };

  // A store in the situation: the harness keeps what the store uses.
  static std::unique_ptr<Store> storeIn(Situation situation, ShellHarness& harness) {
    // Each case leaves the store in the phase the enum names. The harness must outlive the
    // returned store, because the store uses the harness's keychain and service.
    switch (situation) {
      case Situation::loading:
        // Credentials are stored but load() is never called, so the store stays in its loading
        // phase.
        harness.storeCredentials(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("device"),
                                 QStringLiteral("token"));
        return harness.makeStore();
      // Load is awaited against the same address. The "failed" row expects the failure view
      // afterwards, so the load there does not succeed.
      case Situation::failed: {
        harness.storeCredentials(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("device"),
                                 QStringLiteral("token"));
        auto store = harness.makeStore();
        await(store->load());
        return store;
      }
      // With no credentials the store is local and has no decks.
      case Situation::localEmpty: return harness.makeStore();
      case Situation::localWithDeck: {
        auto store = harness.makeStore();
        store->addDeck(QStringLiteral("Verbs"), std::nullopt);
        return store;
      }
      // pair() gives the service a signed-in device. Loading then yields a paired store whose
      // collection is empty.
      case Situation::pairedEmpty: {
        harness.pair();
        auto store = harness.makeStore();
        await(store->load());
        return store;
      }
    }
    // Not reached for any listed Situation; it keeps the function from ending without a return
    // value.
    return nullptr;
  }

 private slots:
  // Two rules come out of these rows. First, presented settings outrank every phase: loading,
  // failed and welcome all become "settings". Second, localChosen only matters for an empty local
  // store, where it turns "welcome" into "deckList". A deck, or being signed in, gives "deckList"
  // without it.
  void contentFollowsPhaseModeDecksAndChoice_data() {
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<bool>("localChosen");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QString>("content");
    const auto row = [](const char* name, Situation situation, bool chosen, bool settings, const char* content) {
      QTest::newRow(name) << situation << chosen << settings << QString::fromLatin1(content);
    };
    row("loading", Situation::loading, false, false, "loading");
    row("failed", Situation::failed, false, false, "failed");
    row("first start", Situation::localEmpty, false, false, "welcome");
    row("went on without an account", Situation::localEmpty, true, false, "deckList");
    row("local with a deck", Situation::localWithDeck, false, false, "deckList");
    row("signed in, nothing in it", Situation::pairedEmpty, false, false, "deckList");
    row("settings over loading", Situation::loading, false, true, "settings");
    row("settings over failure", Situation::failed, false, true, "settings");
    row("settings over welcome", Situation::localEmpty, false, true, "settings");
  }
  void contentFollowsPhaseModeDecksAndChoice() {
    QFETCH(Situation, situation);
    QFETCH(bool, localChosen);
    QFETCH(bool, settings);
    QFETCH(QString, content);
    ShellHarness harness;
    auto store = storeIn(situation, harness);
    auto preferences = harness.makePreferences();
    preferences->setLocalChosen(localChosen);
    SettingsWindowState state;
    state.setPresented(settings);
    // The model reads store, preferences and state at construction, so each row's setup must be
    // complete before this line.
    RootModel model(*store, *preferences, state);
    QCOMPARE(model.content(), content);
  }

  // Three notifications are expected. They are welcome to deckList, deckList to settings, and
  // settings back to deckList on closing. Adding a deck while already on the deck list must not
  // add a fourth.
  void contentFollowsChangesLive() {
    ShellHarness harness;
    auto store = harness.makeStore();
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    QSignalSpy changed(&model, &RootModel::contentChanged);
    QCOMPARE(model.content(), QStringLiteral("welcome"));
    preferences->setLocalChosen(true);
    QCOMPARE(model.content(), QStringLiteral("deckList"));
    state.setPresented(true);
    QCOMPARE(model.content(), QStringLiteral("settings"));
    state.setPresented(false);
    store->addDeck(QStringLiteral("Verbs"), std::nullopt);  // still the deck list: no notification
    QCOMPARE(changed.count(), 3);
  }

  void unreachableServiceOffersTryAgainWhichLoads() {
    ShellHarness harness;
    auto store = storeIn(Situation::failed, harness);
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    QCOMPARE(model.failureTitle(), QStringLiteral("Could not reach the server"));
    QVERIFY(!store->failure().isEmpty());
    QCOMPARE(model.failureMessage(), store->failure());
    QCOMPARE(model.retryTitle(), QStringLiteral("Try Again"));
    QCOMPARE(model.localTitle(), QStringLiteral("Use This Device Only"));

    // retry() switches to loading synchronously, before any request answers. The same unreachable
    // address then fails again, so content returns to "failed" within the ten-second limit.
    model.retry();
    QCOMPARE(model.content(), QStringLiteral("loading"));
    QTRY_COMPARE_WITH_TIMEOUT(model.content(), QStringLiteral("failed"), 10000);
  }

  void useThisDeviceOnlyOpensTheLocalCollection() {
    ShellHarness harness;
    auto store = storeIn(Situation::failed, harness);
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    // The failed store is turned local. With no decks and no local choice recorded, that gives the
    // welcome view, not the deck list.
    model.useThisDeviceOnly();
    QCOMPARE(store->mode(), Store::Mode::local);
    QCOMPARE(model.content(), QStringLiteral("welcome"));
  }

  void expiredSignInOffersSignInAgain() {
    ShellHarness harness;
    harness.pair();
    // Revoking the harness token before the first load gives a failure whose title and buttons
    // differ from an unreachable service.
    harness.service().revoke(harness.token);
    auto store = harness.makeStore();
    await(store->load());
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    QCOMPARE(model.content(), QStringLiteral("failed"));
    QCOMPARE(model.failureTitle(), QStringLiteral("Sign in again to get your collection"));
    QCOMPARE(model.failureMessage(), QStringLiteral("The server no longer recognizes this device, and nothing from "
                                                    "that account has been downloaded here yet."));
    QCOMPARE(model.retryTitle(), QStringLiteral("Sign In Again"));
    // Here retry() does not load again: it makes the store local and opens pairing, which the next
    // two checks confirm.
    model.retry();
    QCOMPARE(store->mode(), Store::Mode::local);
    QVERIFY(model.pairing());
  }

  // The sheet's own model says when the hand-over is behind; the turn to paired alone closes nothing.
  void signingInLeavesClosingToTheSheet() {
    ShellHarness harness;
    harness.pair();
    // Clearing the keychain items leaves the service's account in place but gives the new store no
    // credentials, so it starts local and can pair.
    harness.keychain.items.clear();
    auto store = harness.makeStore();
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    model.requestPairing();
    QVERIFY(model.pairing());
    // Pairing must still be open after the store turns paired; only the sheet's own model may
    // close it.
    await(store->signIn(qs(harness.service().baseUrl()), QString::fromLatin1(ShellHarness::email),
                        QStringLiteral("correct horse")));
    QCOMPARE(store->mode(), Store::Mode::paired);
    QVERIFY(model.pairing());
  }

  void startLoadsOnlyWithCredentials() {
    ShellHarness harness;
    harness.pair();
    auto store = harness.makeStore();
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    // Credentials alone put the model in loading before start() is ever called.
    QCOMPARE(model.content(), QStringLiteral("loading"));
    model.start();
    QTRY_COMPARE_WITH_TIMEOUT(model.content(), QStringLiteral("deckList"), 10000);
    // Request counts are taken after the first load so that the second start() can be measured
    // against them.
    const int fetched = harness.requestsTo("/api/v1/collection");
    model.start();  // ready: nothing more
    QCOMPARE(harness.requestsTo("/api/v1/collection"), fetched);
  }

  // The window shows loading while the keyring is silent, says so after a while, and opens the
  // signed-in collection once the keyring answers; nothing reads the keyring before that.
  void aKeyringThatAnswersLateOpensTheSignedInCollection() {
    ShellHarness harness;
    harness.pair();
    LateKeychain late(harness.recorder, harness.keychain);
    auto store = harness.makeStore(&late);
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    model.start();  // the window is on screen
    // starting() stays true while prime waits on the unanswered future.
    QVERIFY(store->starting());
    QCOMPARE(model.content(), QStringLiteral("loading"));
    QCOMPARE(model.loadingText(), QStringLiteral("Loading your collection"));
    QSignalSpy said(&model, &RootModel::loadingTextChanged);
    // The change of loading text must come within the store's patience, plus a two-second margin
    // for the timer.
    QVERIFY(said.wait(Store::keyringPatienceMs + 2000));
    QVERIFY(model.loadingText().startsWith(QStringLiteral("Waiting for the keyring to answer.")));
    // No collection request goes out while the keyring is silent, since the credentials cannot yet
    // be read.
    QCOMPARE(harness.requestsTo("/api/v1/collection"), 0);

    // The true answer lets prime finish. The store then reads the credentials, loads, and opens
    // the deck list.
    late.answer(true);
    QTRY_COMPARE_WITH_TIMEOUT(model.content(), QStringLiteral("deckList"), 10000);
    QCOMPARE(store->mode(), Store::Mode::paired);
    QCOMPARE(model.loadingText(), QStringLiteral("Loading your collection"));
    QVERIFY(model.keyringNotice().isEmpty());
    QCOMPARE(late.earlyReads, 0);
  }

  // Signing out from the window before the keyring has answered deletes nothing it may hold.
  void aSignOutBeforeTheKeyringAnsweredKeepsTheSignIn() {
    ShellHarness harness;
    harness.pair();
    // Takes a copy of the credentials item before anything runs, so it can be compared byte for
    // byte afterwards.
    const QByteArray kept = harness.keychain.items.value(QStringLiteral("current"));
    LateKeychain late(harness.recorder, harness.keychain);
    auto store = harness.makeStore(&late);
    // Called with no model and no start(). The store is still waiting on the keyring, and the
    // remove count must stay at zero.
    store->signOut();
    QCOMPARE(late.removes, 0);
    QCOMPARE(harness.keychain.items.value(QStringLiteral("current")), kept);
    late.answer(true);
    // Waits until prime has finished. Paired mode then proves that the credentials kept through
    // the sign-out were read and used.
    QTRY_VERIFY_WITH_TIMEOUT(!store->starting(), 10000);
    QCOMPARE(store->mode(), Store::Mode::paired);
    QCOMPARE(late.earlyReads, 0);
  }

  // No answer reads as no sign-in (the collection kept here opens), with a notice naming the
  // keyring; signing out then deletes nothing, so the next launch still finds the sign-in.
  void aSilentKeyringGoesOnLocallyAndKeepsTheSignIn() {
    ShellHarness harness;
    harness.pair();
    const QByteArray kept = harness.keychain.items.value(QStringLiteral("current"));
    // A second item with the same bytes, so the sign-out below can be shown to leave this entry
    // untouched as well.
    harness.keychain.items.insert(QStringLiteral("pending-revocation"), kept);
    LateKeychain late(harness.recorder, harness.keychain);
    auto store = harness.makeStore(&late);
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    model.start();
    // answer(false) makes every read come back empty. The store goes on as local, with no decks,
    // which gives the welcome view.
    late.answer(false);
    QTRY_COMPARE_WITH_TIMEOUT(model.content(), QStringLiteral("welcome"), 10000);
    QCOMPARE(store->mode(), Store::Mode::local);
    QVERIFY(model.keyringNotice().startsWith(QStringLiteral("The keyring did not answer within 20 seconds.")));
    QVERIFY(model.keyringNotice().contains(QStringLiteral("could not see whether this computer is signed in")));

    // Signing out while the keyring is unanswered must leave both stored items exactly as they
    // were.
    store->signOut();
    QCOMPARE(late.removes, 0);
    QCOMPARE(harness.keychain.items.value(QStringLiteral("current")), kept);
    QCOMPARE(harness.keychain.items.value(QStringLiteral("pending-revocation")), kept);
    QCOMPARE(late.earlyReads, 0);

    // Dismissing clears the notice even though the keyring never answered.
    model.dismissKeyringNotice();
    QVERIFY(model.keyringNotice().isEmpty());
  }

  void eachActivityChangeRecordsAndSnapshotsAndOnlyActiveSyncs() {
    ShellHarness harness;
    harness.pair();
    auto store = harness.makeStore();
    await(store->load());
    auto preferences = harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*store, *preferences, state);
    const QString snapshot = harness.recorder.directory() + QStringLiteral("/snapshot.json");
    // Flushed first so the event counts and the snapshot file below reflect only the activity
    // changes that follow.
    harness.recorder.flush();
    const int syncs = harness.requestsTo("/api/v1/sync");

    for (auto [activity, kind] : {std::pair{Qt::ApplicationInactive, "app.inactive"},
                                  std::pair{Qt::ApplicationHidden, "app.background"}}) {
      // The snapshot is removed before each change, so its existence afterwards proves that this
      // change wrote it.
      QFile::remove(snapshot);
      model.activityChanged(activity);
      harness.recorder.flush();
      QCOMPARE(harness.kinds().count(QString::fromLatin1(kind)), 1);
      QVERIFY(QFile::exists(snapshot));
    }
    // Gives any sync a change might have started time to reach the service. Neither inactive nor
    // hidden may start one.
    QTest::qWait(200);
    QCOMPARE(harness.requestsTo("/api/v1/sync"), syncs);

    model.activityChanged(Qt::ApplicationActive);
    harness.recorder.flush();
    QCOMPARE(harness.kinds().count(QStringLiteral("app.active")), 1);
    // Only becoming active starts exactly one sync request.
    QTRY_COMPARE_WITH_TIMEOUT(harness.requestsTo("/api/v1/sync"), syncs + 1, 10000);
  }
};

TESSALO_QT_TEST("root_model", RootModelTest)
#include "root_model_test.moc"
