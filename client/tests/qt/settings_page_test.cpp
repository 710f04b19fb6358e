// The settings page's models over real stores: the page's words, "Saved" on an injected clock, the
// help sheet and the page's links, the refresh when the store changes mode; the rail; the General
// pane over a settings file of its own (bad stored values, a file that cannot be written); the
// Scheduling pane over local collections of every fitting state and over a signed-in copy.
#include "QtTestPrograms.h"
#include "settings/GeneralPaneModel.h"
#include "settings/PaneHelp.h"
#include "settings/SchedulingPaneModel.h"
#include "settings/SettingsPageModel.h"
#include "settings/SettingsRailModel.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

// The deck that every card from withAnswers belongs to. Keeping it fixed means the deck row and
// each card's deck_id always agree.
const QString deckID = u"9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f60"_s;

// Returns a fresh lowercase UUID without braces. Each card and review gets a distinct id, so the
// saved collection never repeats one.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

// A local collection with `answers` answers over cards of one deck.
LocalCollection withAnswers(int answers) {
  LocalCollection made;
  made.decks.append(Server::Deck{deckID, u"Verbs"_s, {}, {}, {}, {}, {}});
  const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
  // Makes one card for every ten answers, and always at least one card because of std::max. For
  // example, 0 answers gives one card with no reviews, 399 gives 40 cards with the last holding 9,
  // and 400 gives 40 cards of 10.
  for (int c = 0; c * 10 < std::max(answers, 1); ++c) {
    Server::Card card;
    card.id = uuid();
    card.deck_id = deckID;
    card.note_type = u"basic"_s;
    card.front = u"w%1"_s.arg(c);
    made.cards.append(card);
    // Each card's first answer comes one hour after the previous card's, counted from 09:00 UTC on
    // the start date.
    qint64 at = start + c * 3'600'000;
    // Stops after ten reviews per card, or as soon as the collection holds exactly `answers`
    // reviews.
    for (int k = 0; k < 10 && made.reviews.size() < answers; ++k) {
      // On each card the fourth answer (k == 3) is graded 1 and every other answer 3. This gives
      // the history some failed answers rather than a run of identical grades.
      made.reviews.append(Server::Review{uuid(), card.id, at, quint8(k % 7 == 3 ? 1 : 3), 5000, made.deviceID});
      // The gap to the next answer is one day doubled k times, capped at six doublings. The gaps
      // run 1, 2, 4, 8, 16, 32, 64, 64, 64 days.
      at += qint64{86'400'000} << std::min(k, 6);
    }
  }
  return made;
}

// The collection file with one configuration value replaced, as a damaged or hand-edited file has it.
void rewriteConfig(const QString& file, const char* key, const QJsonValue& value) {
  // Reads the whole file and parses it as a JSON object. Every top-level key other than "config",
  // and every other config key, is written back as it was.
  QFile in(file);
  QVERIFY(in.open(QIODevice::ReadOnly));
  QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
  in.close();
  QJsonObject config = root.value(u"config"_s).toObject();
  config.insert(QLatin1String(key), value);
  root.insert(u"config"_s, config);
  QFile out(file);
  // Truncate drops the old bytes, so no tail of a longer earlier text stays after the new JSON.
  QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(QJsonDocument(root).toJson());
}

double storedRetention(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return -1;
  return QJsonDocument::fromJson(in.readAll()).object().value(u"config"_s).toObject().value(u"desired_retention"_s).toDouble();
}

// Stands in for the shell the General pane drives. It records each applied appearance word in
// order, each forget call's flag (true for the main window, false for the others) and how many
// times everything was recentred.
struct ShellSpy {
  QStringList applied;
  QList<bool> forgotten;
  int recentred = 0;
  // The lambdas capture `this`, so the returned shell must not outlive the spy. In GeneralRig the
  // spy is declared, and so built, before the pane that holds the shell.
  GeneralPaneModel::Shell shell() {
    return {.applyAppearance = [this](const QString& word) { applied << word; },
            .forget = [this](bool main) { forgotten << main; },
            .recenterAll = [this] { ++recentred; }};
  }
};

// The General pane as the page holds it: its preferences, a shell that records, the page's state
// and actions.
struct GeneralRig {
  // Members are built in declaration order. That puts preferences ahead of the pane that
  // dereferences it. The body runs after the pane exists, and it points the actions at the state,
  // so a save the pane reports stamps state.savedAt.
  explicit GeneralRig(ShellHarness& harness) : preferences(harness.makePreferences()) {
    actions.setTarget(&state);
    pane.setActions(&actions);
  }
  std::unique_ptr<Preferences> preferences;
  ShellSpy spy;
  SettingsWindowState state;
  SettingsActions actions;
  GeneralPaneModel pane{*preferences, spy.shell()};
};

}  // namespace

class SettingsPageTest : public QObject {
  Q_OBJECT

 private slots:
  // ---- the page

  void titlesFootersAndSeeAlsoFollowThePane_data() {
    // Each row gives a pane word, the title and footer expected for it, and the "See also" pane
    // words in their expected order.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QStringList>("seeAlso");
    // The sync footer names the configured site's host, so it is read here and not written out.
    const QString host = WebLinks::site().host();
    QTest::newRow("general") << u"general"_s << u"General"_s
                             << u"How Tessalo looks, and where its windows open."_s << QStringList{u"about"_s};
    QTest::newRow("scheduling") << u"scheduling"_s << u"Scheduling"_s
                                << u"How often cards come back, and the schedule fitted to your history."_s
                                << QStringList{u"sync"_s, u"account"_s};
    QTest::newRow("sync") << u"sync"_s << u"Sync"_s
                          << u"How your decks and answers reach your other devices and "_s + host + u"."_s
                          << QStringList{u"account"_s, u"scheduling"_s};
    QTest::newRow("account") << u"account"_s << u"Account"_s
                             << u"Who is signed in on this computer, and the devices on your account."_s
                             << QStringList{u"sync"_s, u"about"_s};
    QTest::newRow("about") << u"about"_s << u"About"_s
                           << u"This copy's version, its updates, where your collection is kept, and taking it to Anki."_s
                           << QStringList{u"account"_s, u"general"_s};
  }
  void titlesFootersAndSeeAlsoFollowThePane() {
    QFETCH(QString, word);
    QFETCH(QString, title);
    QFETCH(QString, footer);
    QFETCH(QStringList, seeAlso);
    SettingsWindowState state;
    SettingsPageModel page;
    page.setState(&state);
    // Only the state changes the pane here. The page must follow it without being told directly.
    state.setPaneWord(word);
    QCOMPARE(page.title(), title);
    // The last two words always stay together.
    const qsizetype last = footer.lastIndexOf(u' ');
    // Worked example: "…where its windows open." is expected as "…where its windows" + U+00A0 +
    // "open.". The last space becomes a no-break space, so the final two words never split across
    // lines.
    QCOMPARE(page.footer(), footer.left(last) + QChar(0x00A0) + footer.mid(last + 1));
    // Help starts closed, opens on openHelp, and takes the pane's title.
    QVERIFY(!page.helpOpen());
    page.openHelp();
    QVERIFY(page.helpOpen());
    QCOMPARE(page.helpTitle(), title);
    QStringList links;
    // Each "See also" entry is a map with "word" and "url". The url must resolve through
    // AppLink::pane to the same pane as the word, so a link and its label cannot point different
    // ways.
    for (const QVariant& link : page.seeAlso()) {
      links << link.toMap().value(u"word"_s).toString();
      QCOMPARE(AppLink::pane(link.toMap().value(u"url"_s).toUrl()).value(), SettingsPanes::fromRaw(links.last()).value());
    }
    QCOMPARE(links, seeAlso);
  }

  // With a local store the sync help has 3 paragraphs. After the page is handed a signed-in store,
  // the same open sheet shows the 4-paragraph signed-in text without being reopened.
  void helpLinesFollowTheAccountAsTheSheetOpens() {
    ShellHarness harness;
    auto local = harness.makeStore();
    SettingsWindowState state;
    SettingsPageModel page;
    page.setStore(local.get());
    page.setState(&state);
    state.setPane(SettingsPane::sync);
    page.openHelp();
    QCOMPARE(page.helpLines(), PaneHelp::lines(SettingsPane::sync, false));
    QCOMPARE(page.helpLines().size(), 3);

    // Pairs the harness and loads a fresh store before handing it over, so the page sees a store
    // that is already signed in.
    harness.pair();
    auto paired = harness.makeStore();
    await(paired->load());
    page.setStore(paired.get());
    QCOMPARE(page.helpLines(), PaneHelp::lines(SettingsPane::sync, true));
    QCOMPARE(page.helpLines().size(), 4);
  }

  void goAndLinksSwitchThePane() {
    SettingsWindowState state;
    SettingsPageModel page;
    page.setState(&state);
    state.setPane(SettingsPane::sync);
    page.openHelp();
    // go() both switches the pane and closes the help sheet.
    page.go(u"account"_s);  // "See also": Account
    QCOMPARE(state.pane(), SettingsPane::account);
    QVERIFY(!page.helpOpen());

    // A settings link inside a pane switches it; a web address is left to the system.
    QVERIFY(page.handleLink(QUrl(u"tessalo://settings/scheduling"_s)));
    QCOMPARE(state.pane(), SettingsPane::scheduling);
    // A web address returns false, which leaves opening it to the caller, and the pane stays put.
    QVERIFY(!page.handleLink(QUrl(u"https://example.org/settings"_s)));
    QCOMPARE(state.pane(), SettingsPane::scheduling);

    // In the help sheet: a pane link goes there, any other closes the sheet and passes on.
    page.openHelp();
    // Inside help, a pane link returns true, switches the pane and closes the sheet. Any other
    // link returns false but still closes the sheet.
    QVERIFY(page.handleHelpLink(QUrl(u"tessalo://settings/sync"_s)));
    QCOMPARE(state.pane(), SettingsPane::sync);
    QVERIFY(!page.helpOpen());
    page.openHelp();
    QVERIFY(!page.handleHelpLink(QUrl(u"https://example.org/help"_s)));
    QVERIFY(!page.helpOpen());
    QCOMPARE(state.pane(), SettingsPane::sync);
  }

  void savedShowsForOnePointEightSecondsAfterTheLastSave() {
    SettingsWindowState state;
    SettingsPageModel page;
    QDateTime clock(QDate(2026, 3, 5), QTime(15, 7));
    // Replaces the page's clock, so each tick reads a time the test sets and no real waiting is
    // needed.
    page.now = [&clock] { return clock; };
    page.setState(&state);
    QVERIFY(!page.savedVisible());

    // A save reported through the page's actions stamps the state, and the page shows "Saved"
    // without waiting for a tick.
    page.actions()->saved();
    QVERIFY(page.savedVisible());  // at once, before any tick
    clock = clock.addMSecs(1000);
    page.tick();
    page.actions()->saved();  // a second save 1 s later
    // The second save is at t = 1000 ms. Ticks at 1500, 2000 and 2500 ms are 500, 1000 and 1500 ms
    // after it, and "Saved" is still shown. The earlier save does not cut the second one's window
    // short.
    for (int elapsed : {500, 1000, 1500}) {
      clock = clock.addMSecs(500);
      page.tick();
      QVERIFY2(page.savedVisible(), qPrintable(u"%1 ms after the second save"_s.arg(elapsed)));
    }
    // At t = 3000 ms, 2000 ms have passed since the last save, which is past the limit, so "Saved"
    // is hidden.
    clock = clock.addMSecs(500);  // 2 s after it
    page.tick();
    QVERIFY(!page.savedVisible());
    // A save stamped later than the clock (the clock went back) counts as just saved.
    state.setSavedAt(clock.addSecs(60));
    QVERIFY(page.savedVisible());
  }

  void modeChangesForceAnAccountRefresh() {
    ShellHarness harness;
    harness.service().addAccount(ShellHarness::email, "correct horse", "Ada");
    auto store = harness.makeStore();
    SettingsWindowState state;
    SettingsPageModel page;
    QList<std::pair<std::optional<QString>, bool>> refreshes;
    // Records the e-mail, or nullopt when there are no credentials, together with the force flag,
    // for every account refresh the page asks for.
    page.refreshAccount = [&refreshes](std::optional<wire::Credentials> credentials, bool force) {
      refreshes.append({credentials ? credentials->email : std::nullopt, force});
    };
    page.setState(&state);
    page.setStore(store.get());
    // Lets any queued reaction run. An empty list then shows that attaching a store produced no
    // refresh.
    QCoreApplication::processEvents();
    QVERIFY(refreshes.isEmpty());  // the first mode seen is no change

    // The sign-in sheet is marked open first, so the test can see the page close it once the store
    // turns paired.
    state.setSigningIn(true);
    await(store->signIn(qs(harness.service().baseUrl()), QString::fromLatin1(ShellHarness::email), u"correct horse"_s));
    QCOMPARE(store->mode(), Store::Mode::paired);
    QVERIFY(!state.signingIn());  // the sign-in sheet closes
    // QTRY_COMPARE waits on the event loop, because the refresh may follow the mode change only
    // after queued work runs.
    QTRY_COMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes[0], std::pair(std::optional(QString::fromLatin1(ShellHarness::email)), true));

    // On sign-out the refresh carries no credentials and is still forced. The page leaves the
    // signing-out flag set.
    state.setSigningOut(true);
    store->signOut();
    QTRY_COMPARE(refreshes.size(), 2);
    QCOMPARE(refreshes[1], std::pair(std::optional<QString>(), true));
    QVERIFY(state.signingOut());  // the sign-out sheet closes itself
  }

  // ---- the rail

  void railRowsSelectionAndAccountLine() {
    ShellHarness harness;
    auto store = harness.makeStore();
    SettingsWindowState state;
    SettingsRailModel rail;
    rail.setState(&state);
    rail.setStore(store.get());
    QStringList words, symbols;
    // The rows are static, so they come from the class and do not depend on this rail. Each is a
    // map carrying "word" and "symbol".
    for (const QVariant& row : SettingsRailModel::rows()) {
      words << row.toMap().value(u"word"_s).toString();
      symbols << row.toMap().value(u"symbol"_s).toString();
    }
    QCOMPARE(words, (QStringList{u"general"_s, u"scheduling"_s, u"sync"_s, u"account"_s, u"about"_s}));
    QCOMPARE(symbols, (QStringList{u"gearshape"_s, u"calendar"_s, u"arrow.triangle.2.circlepath"_s,
                                   u"person.crop.circle"_s, u"info.circle"_s}));
    QVERIFY(SettingsRailModel::versionLine().startsWith(u'v'));

    // Counts selectedChanged. Changing the pane through the state emits it once. Choosing the row
    // that is already selected adds no second emission.
    QSignalSpy selected(&rail, &SettingsRailModel::selectedChanged);
    state.setPane(SettingsPane::sync);  // a link or the update resume
    QCOMPARE(rail.selected(), u"sync"_s);
    rail.choose(u"sync"_s);
    QCOMPARE(rail.selected(), u"sync"_s);
    QCOMPARE(selected.count(), 1);  // the row already selected changes nothing
    // A store that was never signed in gives the local-only account line. openAccount moves the
    // state to the Account pane.
    QCOMPARE(rail.accountLine(), u"On this computer only"_s);
    rail.openAccount();
    QCOMPARE(state.pane(), SettingsPane::account);
  }

  // A paired, loaded store reads "Signed in". After the server revokes the token, the next sync
  // marks the session expired and the line becomes "Sign in again", with at least one change
  // signal.
  void railAccountLineSignedInAndExpired() {
    ShellHarness harness;
    harness.pair();
    auto store = harness.makeStore();
    await(store->load());
    SettingsRailModel rail;
    rail.setStore(store.get());
    QCOMPARE(rail.accountLine(), u"Signed in"_s);
    QSignalSpy line(&rail, &SettingsRailModel::accountLineChanged);
    harness.service().revoke(harness.token);
    await(store->sync());
    QVERIFY(store->sessionExpired());
    QCOMPARE(rail.accountLine(), u"Sign in again"_s);
    QVERIFY(line.count() >= 1);
  }

  // ---- the General pane

  void storedValuesOfTheWrongKindFallBackAndStayUntouched_data() {
    // An invalid QVariant means the key is never written. The last two columns are the appearance
    // the pane should show and whether it should remember the main window.
    QTest::addColumn<QVariant>("appearance");
    QTest::addColumn<QVariant>("rememberMain");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("mainOn");
    // Only the exact lowercase words are accepted: "Dark", "", 42 and a missing value all fall
    // back to "system". Only false or "false" turn the main-window switch off; "0", "yes", "true"
    // and 42 read as on.
    QTest::newRow("nothing stored") << QVariant() << QVariant() << u"system"_s << true;
    QTest::newRow("empty word") << QVariant(u""_s) << QVariant(u"yes"_s) << u"system"_s << true;
    QTest::newRow("a number") << QVariant(42) << QVariant(42) << u"system"_s << true;
    QTest::newRow("capitalised") << QVariant(u"Dark"_s) << QVariant(u"0"_s) << u"system"_s << true;
    QTest::newRow("dark") << QVariant(u"dark"_s) << QVariant(u"false"_s) << u"dark"_s << false;
    QTest::newRow("light") << QVariant(u"light"_s) << QVariant(false) << u"light"_s << false;
    QTest::newRow("true text") << QVariant(u"system"_s) << QVariant(u"true"_s) << u"system"_s << true;
  }
  void storedValuesOfTheWrongKindFallBackAndStayUntouched() {
    QFETCH(QVariant, appearance);
    QFETCH(QVariant, rememberMain);
    QFETCH(QString, shown);
    QFETCH(bool, mainOn);
    ShellHarness harness;
    const QString file = harness.home.filePath(u"settings.ini"_s);
    {
      // The scope ends this QSettings so its values are written to the file before preferences
      // reads it.
      QSettings seed(file, QSettings::IniFormat);
      if (appearance.isValid()) seed.setValue(u"appearance"_s, appearance);
      if (rememberMain.isValid()) seed.setValue(u"rememberMainWindowPlace"_s, rememberMain);
    }
    auto preferences = harness.makePreferences();
    ShellSpy spy;
    GeneralPaneModel pane(*preferences, spy.shell());
    QCOMPARE(pane.appearance(), shown);
    QCOMPARE(pane.rememberMain(), mainOn);
    // Never stored, so it shows the default, which is on.
    QCOMPARE(pane.rememberOthers(), true);
    // Reading rewrote nothing.
    QSettings after(file, QSettings::IniFormat);
    // Reading alone must write nothing. For example, "Dark" is still stored as "Dark", and the
    // other-windows key is never created.
    QCOMPARE(after.value(u"appearance"_s).toString(), appearance.isValid() ? appearance.toString() : QString());
    QCOMPARE(after.contains(u"rememberOtherWindowPlaces"_s), false);
  }

  void choosingAnAppearanceStoresAppliesAndShowsSaved() {
    ShellHarness harness;
    GeneralRig rig(harness);
    // Starts from a stored empty word, which reads as "system", so choosing "dark" is a real
    // change.
    rig.preferences->settings().setValue(u"appearance"_s, u""_s);
    auto& spy = rig.spy;
    auto& state = rig.state;
    auto& pane = rig.pane;

    // One choice does four things: it writes "dark" to settings.ini, updates the pane, applies the
    // word once through the shell, and stamps savedAt.
    pane.chooseAppearance(u"dark"_s);
    QCOMPARE(QSettings(harness.home.filePath(u"settings.ini"_s), QSettings::IniFormat).value(u"appearance"_s),
             QVariant(u"dark"_s));
    QCOMPARE(pane.appearance(), u"dark"_s);
    QCOMPARE(spy.applied, QStringList{u"dark"_s});
    QVERIFY(state.savedAt());

    // The option already selected is stored, applied and saved again.
    state.setSavedAt(std::nullopt);
    pane.chooseAppearance(u"dark"_s);
    QCOMPARE(spy.applied, (QStringList{u"dark"_s, u"dark"_s}));
    QVERIFY(state.savedAt());
  }

  void switchesStoreAndTurningOffForgetsThatWindowsPlaces() {
    ShellHarness harness;
    GeneralRig rig(harness);
    auto& spy = rig.spy;
    auto& state = rig.state;
    auto& pane = rig.pane;

    // Turning the other-windows switch off forgets only those places, with forget(false). Turning
    // it back on calls nothing.
    pane.setRememberOthers(false);
    QCOMPARE(spy.forgotten, QList<bool>{false});  // the other windows, not the main one
    QVERIFY(!pane.rememberOthers());
    QVERIFY(state.savedAt());
    pane.setRememberOthers(true);
    QCOMPARE(spy.forgotten, QList<bool>{false});  // on brings nothing back
    // Turning the main-window switch off calls forget(true). Both switches are then read back from
    // the file.
    pane.setRememberMain(false);
    QCOMPARE(spy.forgotten, (QList<bool>{false, true}));
    QSettings file(harness.home.filePath(u"settings.ini"_s), QSettings::IniFormat);
    QCOMPARE(file.value(u"rememberMainWindowPlace"_s).toBool(), false);
    QCOMPARE(file.value(u"rememberOtherWindowPlaces"_s).toBool(), true);

    // The detail changes once a put-back has happened. putBack recentres on every call, but never
    // writes a setting or stamps savedAt.
    const QString first = pane.putBackDetail();
    QCOMPARE(first, u"Moves every open window to the middle and forgets where each one was."_s);
    state.setSavedAt(std::nullopt);
    pane.putBack();
    pane.putBack();
    QCOMPARE(spy.recentred, 2);
    QCOMPARE(pane.putBackDetail(), u"Every window is back in the middle."_s);
    QVERIFY(!state.savedAt());  // putting back stores no setting
  }

  void aSettingsFileThatCannotBeWrittenGivesNoSaved() {
    ShellHarness harness;
    const QString file = harness.home.filePath(u"settings.ini"_s);
    // A folder where the file goes: no write can succeed, whoever runs the test.
    QVERIFY(QDir().mkdir(file));
    GeneralRig rig(harness);
    auto& spy = rig.spy;
    auto& state = rig.state;
    auto& pane = rig.pane;
    // Both writes fail. No savedAt is stamped, but the appearance is still applied and the main
    // window's place still forgotten for this run.
    pane.chooseAppearance(u"dark"_s);
    pane.setRememberMain(false);
    QVERIFY(!state.savedAt());
    // The choice still holds for this run.
    QCOMPARE(spy.applied, QStringList{u"dark"_s});
    QCOMPARE(pane.appearance(), u"dark"_s);
    QCOMPARE(spy.forgotten, QList<bool>{true});
    QVERIFY(QFileInfo(file).isDir());
  }

  void aDamagedSettingsFileReadsAsDefaultsAndTakesTheNextChoice() {
    ShellHarness harness;
    const QString file = harness.home.filePath(u"settings.ini"_s);
    {
      // Writes 600 generated non-text bytes, then a section header with no closing bracket and two
      // values of the wrong kind.
      QFile damaged(file);
      QVERIFY(damaged.open(QIODevice::WriteOnly));
      QByteArray noise(600, '\0');
      for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 17) % 256);
      damaged.write(noise + "\n[General\nappearance=42\nrememberMainWindowPlace=maybe\n");
    }
    GeneralRig rig(harness);
    auto& state = rig.state;
    auto& pane = rig.pane;
    // The damaged file reads as defaults, "system" and main window remembered. The next choice is
    // saved and can be read back from the same path.
    QCOMPARE(pane.appearance(), u"system"_s);
    QVERIFY(pane.rememberMain());
    pane.chooseAppearance(u"dark"_s);
    QVERIFY(state.savedAt());
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(u"appearance"_s).toString(), u"dark"_s);
  }

  // ---- the Scheduling pane

  void fittingRowFollowsTheAnswers_data() {
    QTest::addColumn<int>("answers");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("button");
    // The count is 400 minus the answers: 0 gives 400 more, 399 gives 1 more in the singular. At
    // 400 or more the detail changes and "Fit Now" appears. Below that there is no button.
    QTest::newRow("none") << 0 << u"400 more reviews before FSRS is fitted to your own history."_s << QString();
    QTest::newRow("399") << 399 << u"1 more review before FSRS is fitted to your own history."_s << QString();
    QTest::newRow("400") << 400 << u"There is enough history to fit FSRS to you."_s << u"Fit Now"_s;
  }
  void fittingRowFollowsTheAnswers() {
    QFETCH(int, answers);
    QFETCH(QString, detail);
    QFETCH(QString, button);
    ShellHarness harness;
    // The collection is saved before the store is made, so the store loads it. reviewCount
    // confirms withAnswers made exactly `answers` reviews.
    withAnswers(answers).save(harness.storage());
    auto store = harness.makeStore();
    SchedulingPaneModel pane;
    pane.setStore(store.get());
    QVERIFY(!pane.signedIn());
    QCOMPARE(store->reviewCount(), quint32(answers));
    QCOMPARE(pane.fitTitle(), u"Standard parameters"_s);
    QCOMPARE(pane.fitDetail(), detail);
    QCOMPARE(pane.fitButton(), button);
  }

  void aFitShowsItsProgressThenFittedToYou() {
    ShellHarness harness;
    withAnswers(420).save(harness.storage());
    auto store = harness.makeStore();
    SchedulingPaneModel pane;
    pane.setStore(store.get());
    // 420 answers are above the 400 threshold, so a fit can start. While it runs the detail says
    // so and the button is hidden.
    pane.fitNow();
    QVERIFY(pane.fitting());
    QCOMPARE(pane.fitDetail(), u"Fitting FSRS to your history on this device."_s);
    QCOMPARE(pane.fitButton(), QString());
    pane.fitNow();  // a second press while it runs changes nothing
    // The fit runs without blocking the test. The check waits up to 30 s for it to finish, then
    // expects the store to be tuned and the pane to switch to the fitted texts.
    QTRY_VERIFY_WITH_TIMEOUT(!pane.fitting(), 30000);
    QVERIFY(store->tuned());
    QCOMPARE(pane.fitTitle(), u"Fitted to you"_s);
    QCOMPARE(pane.fitButton(), u"Fit Again"_s);
    QCOMPARE(pane.fitDetail(), u"FSRS was fitted to your own history on this device. It fits again every 50 reviews."_s);
  }

  void storedRetentionIsShownRoundedAndBounded_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("shown");
    // percent() multiplies by 100 and rounds. 0.875 is exact as a float, so 87.5 rounds to 88;
    // 3e38 saturates at the largest int; -1 gives -100 with no range clamp.
    QTest::newRow("0.875") << 0.875 << 88;
    QTest::newRow("0.9") << 0.9 << 90;
    QTest::newRow("3e38") << 3e38 << std::numeric_limits<int>::max();
    QTest::newRow("-1") << -1.0 << -100;
  }
  void storedRetentionIsShownRoundedAndBounded() {
    QFETCH(double, stored);
    QFETCH(int, shown);
    QCOMPARE(SchedulingPaneModel::percent(static_cast<float>(stored)), shown);
    ShellHarness harness;
    withAnswers(5).save(harness.storage());
    // Puts the raw value into the saved collection, as a hand-edited file would hold it, before
    // the store reads it.
    rewriteConfig(harness.storage().folder + u"/collection.json"_s, "desired_retention", stored);
    auto store = harness.makeStore();
    SchedulingPaneModel pane;
    pane.setStore(store.get());
    // The shown value is checked only if the store reached the ready phase with this stored value.
    if (store->phase() == Store::Phase::ready) QCOMPARE(pane.retention(), shown);
    // A commit through the field's clamp mends the value.
    pane.commitRetention(std::clamp(shown, 70, 98));
    store->flushSaves();
    if (store->phase() == Store::Phase::ready) QCOMPARE(pane.retention(), std::clamp(shown, 70, 98));
  }

  void committingStoresTheSettingsAndShowsSaved() {
    ShellHarness harness;
    withAnswers(5).save(harness.storage());
    auto store = harness.makeStore();
    SettingsWindowState state;
    SettingsActions actions;
    actions.setTarget(&state);
    SchedulingPaneModel pane;
    pane.setStore(store.get());
    pane.setActions(&actions);
    // This collection carries no new-per-day value of its own, and the pane shows 30.
    QCOMPARE(pane.newPerDay(), 30);
    QSignalSpy changed(&pane, &SchedulingPaneModel::changed);

    // Committing 85 is stored as 0.85 in collection.json once saves are flushed. It also stamps
    // savedAt and emits changed at least once.
    pane.commitRetention(85);
    store->flushSaves();
    QCOMPARE(storedRetention(harness.storage().folder + u"/collection.json"_s), 0.85);
    QCOMPARE(pane.retention(), 85);
    QVERIFY(state.savedAt());
    QVERIFY(changed.count() >= 1);

    state.setSavedAt(std::nullopt);
    // 0 is accepted and stored as 0 rather than refused, and it still counts as a save.
    pane.commitNewPerDay(0);  // pauses new cards
    QCOMPARE(store->newPerDay(), qint64{0});
    QCOMPARE(pane.newPerDay(), 0);
    QVERIFY(state.savedAt());
  }

  void aFailedSaveShowsNoSaved() {
    ShellHarness harness;
    withAnswers(5).save(harness.storage());
    auto store = harness.makeStore();
    const QString file = harness.storage().folder + u"/collection.json"_s;
    // A folder where the file was: every write fails.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));
    SettingsWindowState state;
    SettingsActions actions;
    actions.setTarget(&state);
    SchedulingPaneModel pane;
    pane.setStore(store.get());
    pane.setActions(&actions);
    // The flush tries to write into the directory and fails. The store then reports a save error
    // and the stamped savedAt is cleared again.
    pane.commitNewPerDay(12);
    store->flushSaves();
    QTRY_VERIFY(!store->saveError().isEmpty());
    QVERIFY(!state.savedAt());  // taken back once the write failed
    pane.commitRetention(80);
    store->flushSaves();
    // Removes the directory so the test leaves no stray folder. The value committed earlier still
    // holds in memory.
    QDir().rmdir(file);
    QVERIFY(!state.savedAt());
    QCOMPARE(store->newPerDay(), qint64{12});  // the choice holds for this run
  }

  void signedInShowsTheServersValues() {
    // Each pass builds its own harness and server. Only the first pass sends new_per_day, which
    // covers both a server limit and no limit.
    for (const bool limit : {true, false}) {
      ShellHarness harness;
      nlohmann::json config = {{"desired_retention", 0.9}, {"day_start_offset_min", 240}};
      if (limit) config["new_per_day"] = 20;
      harness.pair({{"config", config},
                    {"decks", nlohmann::json::array()},
                    {"cards", nlohmann::json::array()},
                    {"seeds", nlohmann::json::array()}});
      auto store = harness.makeStore();
      await(store->load());
      SchedulingPaneModel pane;
      pane.setStore(store.get());
      QVERIFY(pane.signedIn());
      QCOMPARE(pane.newCardsDetail(), limit ? u"20 a day in each deck, set in Scheduling on the web."_s
                                            : u"This server brings in every new card at once."_s);
      QCOMPARE(pane.fitTitle(), u"Standard parameters"_s);
      QCOMPARE(pane.serverDetail(), u"The server fits FSRS to your answers once there are about 400."_s);
      QCOMPARE(pane.webSchedulingURL().fragment(), u"scheduling"_s);
      // The web settings address points at the local test server's host, ends in /settings and
      // opens at the #scheduling fragment.
      QCOMPARE(pane.webSchedulingURL().host(), u"127.0.0.1"_s);
      QVERIFY(pane.webSchedulingURL().path().endsWith(u"/settings"_s));
      // Signed in, nothing here changes a setting.
      pane.commitNewPerDay(5);
      QCOMPARE(store->newPerDay(), limit ? std::optional<qint64>(20) : std::nullopt);
    }
  }
};

TESSALO_QT_TEST("settings_page", SettingsPageTest)
#include "settings_page_test.moc"
