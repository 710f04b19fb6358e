// The delegate's links and launch steps, the menu's enabled states and update item, and the
// requests that menu commands leave for screens.
#include "app/AppDelegate.h"
#include "app/MenuModel.h"
#include "navigation/AppRequests.h"
#include "navigation/SettingsWindow.h"
#include "QtTestPrograms.h"
#include "ShellFixture.h"
#include "updates/UpdateStatus.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWindow>

using namespace tessalo;
using namespace tessalo::test;

class AppDelegateTest : public QObject {
  Q_OBJECT

  struct Recorded {
    QStringList events;  // "kind: detail", and "updater" when the updater starts
  };

  // The three hooks are positional: updater start, one that ignores its callback, and the event
  // log. The lambdas capture recorded by reference, so it must outlive the delegate.
  static AppDelegate::Hooks hooks(Recorded& recorded) {
    return {
        [&recorded] { recorded.events.append(QStringLiteral("updater")); },
        [](std::function<void(const QString&)>) {},
        [&recorded](const QString& kind, const QString& detail) { recorded.events.append(kind + QStringLiteral(": ") + detail); },
    };
  }

  static SettingsWindowState& settings() { return *SettingsWindowController::shared().state(); }

 private slots:
  // The settings state comes from a shared controller, so it persists across tests. Each test
  // therefore starts it closed on the general pane.
  void init() {
    SettingsWindowController::shared().close();
    settings().setPane(SettingsPane::general);
  }

  void earlyLinkIsQueuedAndRoutedAfterTheUpdaterStarts() {
    Recorded recorded;
    AppDelegate::Hooks watching = hooks(recorded);
    std::optional<bool> presentedAtUpdaterStart;
    // Replaces only the updater hook, capturing whether settings were showing at that moment. A
    // false value proves the queued link is routed after the updater starts.
    watching.startUpdater = [&presentedAtUpdaterStart] { presentedAtUpdaterStart = settings().presented(); };
    AppDelegate delegate(watching);
    // A settings link is accepted before launch, but it is queued rather than presented.
    QVERIFY(delegate.openLink(QStringLiteral("tessalo://settings/sync")));
    QVERIFY(!settings().presented());
    QCOMPARE(delegate.pendingURLs().size(), 1);

    delegate.finishLaunching();
    QCOMPARE(presentedAtUpdaterStart, std::optional(false));
    QVERIFY(settings().presented());
    QCOMPARE(settings().pane(), SettingsPane::sync);
    QVERIFY(delegate.pendingURLs().isEmpty());
    // Only the link is logged, because the replaced updater hook no longer appends "updater".
    QCOMPARE(recorded.events, QStringList{QStringLiteral("app: link: tessalo://settings/sync")});
  }

  void queuedLinksPassTheSameChecks() {
    Recorded recorded;
    AppDelegate delegate(hooks(recorded));
    // A link's second path component is no pane unless scheme and host say it is a settings link.
    QVERIFY(!delegate.openLink(QStringLiteral("https://example.org/account/devices")));
    delegate.finishLaunching();
    QVERIFY(!settings().presented());
  }

  // Parseable links that are not settings links are logged with the "app: link: " prefix.
  // Unparseable ones (%zz) and links without a scheme are dropped without any record.
  void otherLinksAreOnlyRecorded_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("other host") << QStringLiteral("tessalo://decks/sync") << QStringLiteral("app: link: tessalo://decks/sync");
    QTest::newRow("web address") << QStringLiteral("https://example.org/settings/sync")
                                 << QStringLiteral("app: link: https://example.org/settings/sync");
    QTest::newRow("not a URL") << QStringLiteral("tessalo://settings/%zz") << QString();
    QTest::newRow("no scheme") << QStringLiteral("settings/sync") << QString();
  }
  void otherLinksAreOnlyRecorded() {
    QFETCH(QString, link);
    QFETCH(QString, recorded);
    Recorded events;
    AppDelegate delegate(hooks(events));
    delegate.finishLaunching();
    // Clears the launch events so only what openLink records is compared.
    events.events.clear();
    QVERIFY(!delegate.openLink(link));
    QCOMPARE(events.events, recorded.isEmpty() ? QStringList() : QStringList{recorded});
    QVERIFY(!settings().presented());
  }

  void longLinksAreRecordedShortened() {
    Recorded recorded;
    AppDelegate delegate(hooks(recorded));
    delegate.finishLaunching();
    recorded.events.clear();
    QVERIFY(delegate.openLink(QStringLiteral("tessalo://settings/about?") + QString(3000, u'a')));
    QCOMPARE(recorded.events.size(), 1);
    // The log entry is "app: " followed by the link cut to recordedLinkLimit characters. The pane
    // still comes from the full link.
    QCOMPARE(recorded.events.first().size(), QStringLiteral("app: ").size() + AppDelegate::recordedLinkLimit);
    QCOMPARE(settings().pane(), SettingsPane::about);
  }

  void noMainWindowAfterLaunchOpensOne() {
    Recorded recorded;
    AppDelegate delegate(hooks(recorded));
    int opened = 0;
    qint64 openedAfterMs = -1;
    QElapsedTimer launch;
    launch.start();
    delegate.openMainWindow = [&] {
      ++opened;
      openedAfterMs = launch.elapsed();
    };
    delegate.finishLaunching();
    // The timeout adds 5 s of slack to mainWindowCheckMs for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(opened, 1, AppDelegate::mainWindowCheckMs + 5000);
    // A busy machine may fire the check late, never early (a coarse timer by at most 5 %).
    QVERIFY2(openedAfterMs >= AppDelegate::mainWindowCheckMs * 95 / 100, qPrintable(QString::number(openedAfterMs)));
    QVERIFY(recorded.events.contains(QStringLiteral("app: no main window at launch; opening one")));
  }

  void aMainWindowIsBroughtForwardNotOpened() {
    Recorded recorded;
    AppDelegate delegate(hooks(recorded));
    int opened = 0;
    delegate.openMainWindow = [&opened] { ++opened; };
    QWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.show();
    window.setWindowStates(Qt::WindowMinimized);
    // A shown window named "main" counts as the main window even while minimized. showMain
    // restores it rather than opening another.
    QCOMPARE(AppDelegate::mainWindow(), &window);
    delegate.showMain();
    QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    window.hide();  // ordered out: no longer the main window
    QCOMPARE(AppDelegate::mainWindow(), nullptr);
    delegate.showMain();
    QCOMPARE(opened, 1);
    // The delayed launch check also finds no main window, so it opens a second one.
    delegate.finishLaunching();
    QTRY_COMPARE_WITH_TIMEOUT(opened, 2, AppDelegate::mainWindowCheckMs + 5000);
  }

  void syncNowOnlySignedIn() {
    ShellHarness harness;
    auto local = harness.makeStore();
    // Sync is off for a store built before pair() and on for one built after it.
    QVERIFY(!MenuModel(*local).syncEnabled());
    harness.pair();
    auto paired = harness.makeStore();
    QVERIFY(MenuModel(*paired).syncEnabled());
  }

  void updateItemHasThreeStates() {
    ShellHarness harness;
    auto store = harness.makeStore();
    MenuModel menus(*store);
    // UpdateStatus is shared, so the test resets runs and availability at its end.
    UpdateStatus& status = UpdateStatus::shared();
    QSignalSpy changed(&menus, &MenuModel::updateItemChanged);
    QVERIFY(!menus.updateItemShown());

    status.setUpdaterRuns(true);
    QVERIFY(menus.updateItemShown());
    QCOMPARE(menus.updateItemTitle(), QStringLiteral("Check for Updates…"));
    QVERIFY(menus.updateItemEnabled());
    menus.update();  // opens About; the check itself needs a running updater
    status.setChecking(true);
    QVERIFY(!menus.updateItemEnabled());
    QCOMPARE(settings().pane(), SettingsPane::about);

    status.setAvailability(UpdateStatus::Availability::available, QStringLiteral("2.4"));
    QCOMPARE(menus.updateItemTitle(), QStringLiteral("v2.4 Available"));
    QVERIFY(menus.updateItemEnabled());
    status.setChecking(false);
    menus.update();  // an offered version: About, without a new check
    QVERIFY(!status.checking());
    // At least four changes: updater started, checking on, version available, checking off.
    QVERIFY(changed.count() >= 4);
    status.setUpdaterRuns(false);
    status.setAvailability(UpdateStatus::Availability::unknown);
  }

  void requestsWaitToBeTakenOnce() {
    AppRequests& requests = AppRequests::shared();
    QSignalSpy changed(&requests, &AppRequests::changed);
    // The request becomes visible only after a delay of under 2 s. take() returns true once and
    // clears it, and a name never posted gives false.
    requests.post(QLatin1String(AppRequests::reviewLogName));
    QVERIFY(!requests.reviewLog());  // not before the delay
    QTRY_VERIFY_WITH_TIMEOUT(requests.reviewLog(), 2000);
    QTest::qWait(500);  // a receiver arriving late still finds it
    QVERIFY(requests.take(QLatin1String(AppRequests::reviewLogName)));
    QVERIFY(!requests.take(QLatin1String(AppRequests::reviewLogName)));
    QVERIFY(!requests.reviewLog());
    QVERIFY(!requests.take(QLatin1String(AppRequests::exportEverythingName)));
  }

  void exportEverythingOpensAboutThenRequests() {
    ShellHarness harness;
    auto store = harness.makeStore();
    MenuModel menus(*store);
    // The About pane opens at once; the export request appears later and must be taken by name.
    menus.exportEverything();
    QVERIFY(settings().presented());
    QCOMPARE(settings().pane(), SettingsPane::about);
    QTRY_VERIFY_WITH_TIMEOUT(AppRequests::shared().exportEverything(), 2000);
    QVERIFY(AppRequests::shared().take(QLatin1String(AppRequests::exportEverythingName)));
  }
};

TESSALO_QT_TEST("app_delegate", AppDelegateTest)
#include "app_delegate_test.moc"
