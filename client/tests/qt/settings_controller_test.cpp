// The settings page's state and the controller that brings it up: notifications only on change,
// the help sheet's rules, the pane recorded for an update relaunch, the main window fronted or
// opened, the keyboard focus cleared, one unforced account refresh per showing.
#include "navigation/SettingsWindow.h"
#include "QtTestPrograms.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace tessalo;
using namespace Qt::StringLiterals;

namespace {

// Collects what the settings controller asks of its services, so tests can both steer and inspect
// those calls.
struct Neighbours {
  QList<QWindow*> windows;
  QStringList remembered;
  int credentialReads = 0;
  QList<std::pair<std::optional<QString>, bool>> refreshes;  // e-mail, force
  // Returned by the credentials service. The tests set or reset it between showings to change what
  // the next refresh reports.
  std::optional<wire::Credentials> stored;

  // With refresh false, refreshAccount is left unset. The test for that case shows the credentials
  // are then never read.
  SettingsServices services(bool refresh = true) {
    SettingsServices services;
    services.credentials = [this] {
      // Counts each read, so a test can prove that no keyring read happens.
      ++credentialReads;
      return stored;
    };
    if (refresh) {
      // Records only the e-mail and the force flag; a missing credential is recorded as a null
      // e-mail.
      services.refreshAccount = [this](std::optional<wire::Credentials> credentials, bool force) {
        refreshes.append({credentials ? credentials->email : std::nullopt, force});
      };
    }
    services.rememberPane = [this](const QString& word) { remembered << word; };
    // Returns the current list on every call, so tests can change the windows after the controller
    // is built.
    services.windows = [this] { return windows; };
    return services;
  }
};

}  // namespace

class SettingsControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void stateNotifiesOnlyOnChange() {
    SettingsWindowState state;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Spies are kept in this order, and counts() reports them in the same order as the comparison
    // lists.
    for (auto signal : {&SettingsWindowState::paneChanged, &SettingsWindowState::presentedChanged,
                        &SettingsWindowState::helpChanged, &SettingsWindowState::signingInChanged,
                        &SettingsWindowState::signingOutChanged, &SettingsWindowState::savedAtChanged}) {
      spies.push_back(std::make_unique<QSignalSpy>(&state, signal));
    }
    const auto counts = [&spies] {
      QList<int> result;
      for (const auto& spy : spies) result << spy->count();
      return result;
    };
    const QDateTime moment(QDate(2026, 3, 5), QTime(15, 7));
    const auto assignAll = [&](SettingsPane pane, bool flag, std::optional<SettingsPane> help,
                               std::optional<QDateTime> saved) {
      state.setPane(pane);
      state.setPresented(flag);
      state.setHelp(help);
      state.setSigningIn(flag);
      state.setSigningOut(flag);
      state.setSavedAt(saved);
    };
    // These are the state's starting values, so assigning them again must emit nothing.
    assignAll(SettingsPane::general, false, std::nullopt, std::nullopt);
    QCOMPARE(counts(), QList<int>({0, 0, 0, 0, 0, 0}));
    // Every field changes once, so each spy counts one. Repeating the same values on the next call
    // adds none.
    assignAll(SettingsPane::sync, true, SettingsPane::sync, moment);
    QCOMPARE(counts(), QList<int>({1, 1, 1, 1, 1, 1}));
    assignAll(SettingsPane::sync, true, SettingsPane::sync, moment);
    QCOMPARE(counts(), QList<int>({1, 1, 1, 1, 1, 1}));
  }

  void absentHelpAndSavedAtReadAsNull() {
    SettingsWindowState state;
    QVERIFY(state.helpValue().isNull());
    QVERIFY(state.savedAtValue().isNull());
    // The help value takes a raw pane word, and an empty QVariant clears it.
    state.setHelpValue(u"scheduling"_s);
    QCOMPARE(state.help(), std::optional(SettingsPane::scheduling));
    QCOMPARE(state.helpValue().toString(), u"scheduling"_s);
    state.setHelpValue(QVariant());
    QCOMPARE(state.help(), std::nullopt);
    // setPaneWord accepts only an exact raw word, so the capitalised "Sync" leaves the pane at
    // general.
    state.setPaneWord(u"Sync"_s);  // not a raw word: nothing changes
    QCOMPARE(state.pane(), SettingsPane::general);
  }

  void everyPaneAssignmentIsRememberedAndClosesAnotherPanesHelp() {
    QStringList remembered;
    // The callback is called on every setPane, even when the pane is already the same one.
    SettingsWindowState state([&remembered](const QString& word) { remembered << word; });
    state.setPane(SettingsPane::sync);
    state.setHelp(SettingsPane::sync);
    // Reassigning the same pane keeps its open help; only a different pane closes it.
    state.setPane(SettingsPane::sync);
    QCOMPARE(state.help(), std::optional(SettingsPane::sync));
    state.setPane(SettingsPane::account);
    QCOMPARE(state.help(), std::nullopt);
    QCOMPARE(remembered, QStringList({u"sync"_s, u"sync"_s, u"account"_s}));
  }

  void showKeepsThePaneAcrossClose() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services());
    SettingsWindowState& state = *controller.state();
    QSignalSpy presented(&state, &SettingsWindowState::presentedChanged);

    // The first showing without a pane leaves the default general.
    controller.show(std::nullopt);
    QCOMPARE(state.pane(), SettingsPane::general);
    QVERIFY(state.presented());
    controller.show(SettingsPane::sync);
    QCOMPARE(presented.count(), 1);  // already showing: no second notification
    controller.close();
    QCOMPARE(presented.count(), 2);
    controller.close();
    QCOMPARE(presented.count(), 2);
    // Showing without a pane keeps the last one, sync, and assigns it again. The remembered list
    // therefore reads general, sync, sync, about, scheduling: one entry for each show and one for
    // the direct setPane.
    controller.show(std::nullopt);
    QCOMPARE(state.pane(), SettingsPane::sync);
    controller.show(SettingsPane::about);
    state.setPane(SettingsPane::scheduling);
    QCOMPARE(neighbours.remembered, QStringList({u"general"_s, u"sync"_s, u"sync"_s, u"about"_s, u"scheduling"_s}));
  }

  void showClosesOnlyAnotherPanesHelp() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services());
    SettingsWindowState& state = *controller.state();
    state.setPane(SettingsPane::sync);
    state.setHelp(SettingsPane::sync);
    // Showing the pane whose help is open keeps the help. Showing a different pane clears it.
    controller.show(SettingsPane::sync);
    QCOMPARE(state.help(), std::optional(SettingsPane::sync));
    controller.show(SettingsPane::account);
    QCOMPARE(state.help(), std::nullopt);
    QCOMPARE(state.pane(), SettingsPane::account);
    state.setHelp(SettingsPane::account);
    // Closing clears the help but keeps the pane for the next showing.
    controller.close();
    QCOMPARE(state.help(), std::nullopt);
    QCOMPARE(state.pane(), SettingsPane::account);
  }

  void withoutAMainWindowTheOpenerIsAsked() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services());
    controller.show(std::nullopt);  // no opener yet: only the state changes
    QVERIFY(controller.state()->presented());
    int opened = 0;
    controller.openMain = [&opened] { ++opened; };
    QWindow other;
    other.setObjectName(u"update"_s);
    other.show();
    QWindow hidden;
    hidden.setObjectName(u"main"_s);
    // The "update" window is visible but not the main window. The hidden "main" window does not
    // count as main, so the opener is asked once and mainWindow() is null.
    neighbours.windows = {&other, &hidden};
    controller.show(SettingsPane::about);
    QCOMPARE(opened, 1);
    QCOMPARE(controller.mainWindow(), nullptr);
    QVERIFY(!controller.settingsVisible());
    // Once the main window is visible it is found, and the opener is not asked again.
    // settingsVisible() then follows the presented state.
    hidden.show();
    controller.show(SettingsPane::about);
    QCOMPARE(opened, 1);
    QCOMPARE(controller.mainWindow(), &hidden);
    QVERIFY(controller.settingsVisible());
    controller.close();
    QVERIFY(!controller.settingsVisible());
  }

  void aMinimisedMainWindowIsRestoredAndCounts() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services());
    int opened = 0;
    controller.openMain = [&opened] { ++opened; };
    QWindow window;
    window.setObjectName(u"main-2"_s);
    // A minimised window named "main-2" is recognised as the main window.
    window.showMinimized();
    neighbours.windows = {&window};
    QCOMPARE(controller.mainWindow(), &window);
    // Showing restores the minimised window and makes it visible, without asking the opener.
    controller.show(SettingsPane::sync);
    QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    QVERIFY(window.isVisible());
    QCOMPARE(opened, 0);
  }

  void theKeyboardFocusIsClearedAfterShowing() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services());
    QQuickWindow window;
    window.setObjectName(u"main"_s);
    auto* field = new QQuickItem(window.contentItem());
    field->setActiveFocusOnTab(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    field->forceActiveFocus();
    QTRY_COMPARE(window.activeFocusItem(), field);
    neighbours.windows = {&window};
    controller.show(std::nullopt);
    // Clearing the focus is delayed, so focus is still on the field right after show().
    QCOMPARE(window.activeFocusItem(), field);  // not at once: the page settles first
    QTRY_VERIFY(!field->hasActiveFocus());
    // Focus ends on the window's content item rather than nowhere.
    QCOMPARE(window.activeFocusItem(), window.contentItem());
  }

  void theFocusStepOutlivesNoWindow() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services());
    auto window = std::make_unique<QQuickWindow>();
    window->setObjectName(u"main"_s);
    window->show();
    neighbours.windows = {window.get()};
    controller.show(std::nullopt);
    neighbours.windows.clear();
    // The window is destroyed after show() but before the delayed focus step runs.
    window.reset();
    // Waits past the step's delay; the test passes as long as that step ends without touching the
    // destroyed window.
    QTest::qWait(SettingsWindowController::focusResetMs + 50);  // the step finds nothing to do
  }

  void eachShowAsksForOneUnforcedRefresh() {
    Neighbours neighbours;
    neighbours.stored = wire::Credentials{QUrl(u"https://tessalo.example"_s), u"d"_s, u"t"_s, u"ada@example.com"_s};
    SettingsWindowController controller(neighbours.services());
    controller.show(std::nullopt);
    controller.show(SettingsPane::sync);
    // The refresh is started asynchronously, so neither showing has reached the service yet.
    QCOMPARE(neighbours.refreshes.size(), 0);  // started, not awaited
    QTRY_COMPARE(neighbours.refreshes.size(), 2);
    // The first refresh carries the stored e-mail, and neither is forced.
    QCOMPARE(neighbours.refreshes[0], std::pair(std::optional(u"ada@example.com"_s), false));
    QCOMPARE(neighbours.refreshes[1].second, false);
    // Without stored credentials, the next refresh is still asked for, but with a null e-mail.
    neighbours.stored.reset();
    controller.show(std::nullopt);
    QTRY_COMPARE(neighbours.refreshes.size(), 3);
    QCOMPARE(neighbours.refreshes[2].first, std::nullopt);
  }

  void withoutARefreshTheKeyringIsNotRead() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services(false));
    controller.show(std::nullopt);
    // Gives any asynchronous step time to run before checking that the keyring was never read.
    QTest::qWait(20);
    QCOMPARE(neighbours.credentialReads, 0);
  }

  void showPaneTakesLinkWords() {
    Neighbours neighbours;
    SettingsWindowController controller(neighbours.services(false));
    // Link words are case-insensitive here, and "Devices" names the account pane.
    controller.showPane(u"Devices"_s);
    QCOMPARE(controller.state()->pane(), SettingsPane::account);
    // An empty word leaves the pane unchanged. "nonsense" resets it to general, since unknown link
    // words name general.
    controller.showPane(QString());
    QCOMPARE(controller.state()->pane(), SettingsPane::account);
    controller.showPane(u"nonsense"_s);
    QCOMPARE(controller.state()->pane(), SettingsPane::general);
  }
};

TESSALO_QT_TEST("settings_controller", SettingsControllerTest)
#include "settings_controller_test.moc"
