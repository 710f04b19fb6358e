// The settings page's words and links, and the rules by which its state notifies.
#include "settings/SettingsWindow.h"
#include "support/SettingsUpdateResume.h"

#include <QSignalSpy>
#include <QTest>

using namespace tessalo;

Q_DECLARE_METATYPE(std::optional<tessalo::SettingsPane>)

class SettingsLinksTest : public QObject {
  Q_OBJECT

 private slots:
  void linkWordsNamePanes_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<SettingsPane>("pane");
    const QList<std::pair<const char*, SettingsPane>> rows = {
        {"scheduling", SettingsPane::scheduling}, {"Schedule", SettingsPane::scheduling},
        {"retention", SettingsPane::scheduling},  {"FSRS", SettingsPane::scheduling},
        {"fitting", SettingsPane::scheduling},    {"SYNC", SettingsPane::sync},
        {"syncing", SettingsPane::sync},          {"account", SettingsPane::account},
        {"sign-in", SettingsPane::account},       {"signin", SettingsPane::account},
        {"devices", SettingsPane::account},       {"device", SettingsPane::general},
        {"about", SettingsPane::about},           {"updates", SettingsPane::about},
        {"update", SettingsPane::about},          {"data", SettingsPane::about},
        {"version", SettingsPane::about},         {"help", SettingsPane::about},
        {"general", SettingsPane::general},       {"", SettingsPane::general},
        {"nonsense", SettingsPane::general},
    };
    for (const auto& [word, pane] : rows) {
      QTest::newRow(*word ? word : "(empty)") << QString::fromLatin1(word) << pane;
    }
  }
  void linkWordsNamePanes() {
    QFETCH(QString, word);
    QFETCH(SettingsPane, pane);
    QCOMPARE(SettingsPanes::fromLink(word), pane);
  }

  void rawWordsAreExact() {
    QCOMPARE(SettingsPanes::fromWord(QStringLiteral("sync")), std::optional(SettingsPane::sync));
    QCOMPARE(SettingsPanes::fromWord(QStringLiteral("Sync")), std::nullopt);
    QCOMPARE(SettingsPanes::title(SettingsPane::scheduling), QStringLiteral("Scheduling"));
  }

  void settingsLinksNamePanes_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<SettingsPane>>("pane");
    const auto row = [](const char* name, const char* link, std::optional<SettingsPane> pane) {
      QTest::newRow(name) << QString::fromLatin1(link) << pane;
    };
    row("no path", "tessalo://settings", SettingsPane::general);
    row("slash alone", "tessalo://settings/", SettingsPane::general);
    row("capitals", "TESSALO://Settings/SYNC", SettingsPane::sync);
    row("dev scheme", "tessalo-dev://settings/fitting", SettingsPane::scheduling);
    row("dev scheme in capitals", "TESSALO-DEV://SETTINGS/about", SettingsPane::about);
    row("further words ignored", "tessalo://settings/about/more", SettingsPane::about);
    row("unknown word", "tessalo://settings/elsewhere", SettingsPane::general);
    row("other host", "tessalo://account/sync", std::nullopt);
    row("web address", "https://settings/sync", std::nullopt);
    row("no host", "tessalo:settings/sync", std::nullopt);
    row("other scheme", "file:///settings/sync", std::nullopt);
  }
  void settingsLinksNamePanes() {
    QFETCH(QString, link);
    QFETCH(std::optional<SettingsPane>, pane);
    QCOMPARE(AppLink::pane(QUrl(link)), pane);
  }

  void webAddressesAreOnTheSite() {
    QCOMPARE(WebLinks::site().scheme(), QStringLiteral("https"));
    QVERIFY(WebLinks::site().path().isEmpty());
    QCOMPARE(WebLinks::support().toString(), WebLinks::site().toString() + QStringLiteral("/support"));
    QCOMPARE(WebLinks::release(QStringLiteral("1.2")).path(), QStringLiteral("/release-notes/Tessalo-1.2.html"));
    const QUrl plain = WebLinks::account(std::nullopt, std::nullopt);
    QCOMPARE(plain.toString(), WebLinks::site().toString() + QStringLiteral("/settings"));
    QVERIFY(!plain.hasFragment());
    const QUrl devices = WebLinks::account(QUrl(QStringLiteral("https://example.org/")), QStringLiteral("devices"));
    QCOMPARE(devices.toString(), QStringLiteral("https://example.org/settings#devices"));
    const QUrl noSlash = WebLinks::account(QUrl(QStringLiteral("https://example.org/svc")), std::nullopt);
    QCOMPARE(noSlash.toString(), QStringLiteral("https://example.org/svc/settings"));
  }

  void stateNotifiesOnlyOnChange() {
    SettingsWindowState state;
    QSignalSpy pane(&state, &SettingsWindowState::paneChanged);
    QSignalSpy presented(&state, &SettingsWindowState::presentedChanged);
    state.setPane(SettingsPane::general);
    state.setPresented(false);
    QCOMPARE(pane.count(), 0);
    QCOMPARE(presented.count(), 0);
    state.setPane(SettingsPane::sync);
    state.setPresented(true);
    QCOMPARE(pane.count(), 1);
    QCOMPARE(presented.count(), 1);
  }

  void anotherPaneClosesHelpAndEveryPaneIsRecorded() {
    SettingsWindowState state;
    state.setPane(SettingsPane::sync);
    state.setHelp(SettingsPane::sync);
    SettingsUpdateResume::pane = QStringLiteral("general");
    state.setPane(SettingsPane::sync);
    QCOMPARE(state.help(), std::optional(SettingsPane::sync));
    QCOMPARE(SettingsUpdateResume::pane, QStringLiteral("sync"));
    state.setPane(SettingsPane::account);
    QCOMPARE(state.help(), std::nullopt);
    QCOMPARE(SettingsUpdateResume::pane, QStringLiteral("account"));
  }

  // One controller per process: these steps run in order on it.
  void controllerShowsKeepsPaneAndCloses() {
    auto& controller = SettingsWindowController::shared();
    SettingsWindowState& state = *controller.state();
    int opened = 0;
    controller.openMain = [&opened] { ++opened; };
    QSignalSpy presented(&state, &SettingsWindowState::presentedChanged);

    controller.show(std::nullopt);
    QCOMPARE(state.pane(), SettingsPane::general);
    QVERIFY(state.presented());
    QCOMPARE(opened, 1);  // no main window: the opener is asked for one

    controller.show(SettingsPane::sync);
    QCOMPARE(presented.count(), 1);  // already showing: no second notification
    controller.close();
    QCOMPARE(presented.count(), 2);
    controller.close();
    QCOMPARE(presented.count(), 2);

    controller.show(std::nullopt);
    QCOMPARE(state.pane(), SettingsPane::sync);
    controller.show(SettingsPane::about);
    QCOMPARE(SettingsUpdateResume::pane, QStringLiteral("about"));
    controller.openMain = nullptr;
  }
};

QTEST_MAIN(SettingsLinksTest)
#include "settings_links_test.moc"
