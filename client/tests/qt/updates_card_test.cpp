// The Updates card over a stand-in for the updater, and the About pane's own texts: what each
// state of the updater shows, which controls can be used, and that each switch is stored before
// the page hears it was saved.
#include "foundation/Build.h"
#include "foundation/DataFolder.h"
#include "navigation/SettingsPane.h"
#include "QtTestPrograms.h"
#include "settings/AboutPaneModel.h"
#include "settingskit/SettingsActions.h"
#include "updates/UpdateController.h"
#include "updates/UpdatesCardModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace tessalo;
using namespace Qt::StringLiterals;

namespace {

class FakeControls final : public UpdateControls {
 public:
  QString statusLine() const override { return line; }
  bool updaterRuns() const override { return runs; }
  std::optional<QDateTime> lastChecked() const override { return checked; }
  bool checking() const override { return busy; }
  std::optional<QString> offeredVersion() const override { return offered; }
  bool canUpdate() const override { return installable; }
  std::optional<QUrl> notesURL() const override { return notes; }
  QString runningDisplayVersion() const override { return u"v1.4"_s; }
  void checkQuietly() override { calls << u"check"_s; }
  void install() override { calls << u"install"_s; }
  bool automaticallyChecksForUpdates() const override { return checks; }
  void setAutomaticallyChecksForUpdates(bool value) override {
    checks = value;
    calls << u"checks "_s + (value ? u"on"_s : u"off"_s);
  }
  bool downloadsAutomatically() const override { return downloads; }
  void setDownloadsAutomatically(bool value) override {
    downloads = value;
    calls << u"downloads "_s + (value ? u"on"_s : u"off"_s);
  }

  // Defaults: an updater that runs, has no last check, is not busy, offers nothing, could install,
  // has checks on and downloads off. Tests change these fields and then emit `changed()` for the
  // model to read them again.
  QString line = u"Running v1.4."_s;
  bool runs = true;
  std::optional<QDateTime> checked;
  bool busy = false;
  std::optional<QString> offered;
  bool installable = true;
  std::optional<QUrl> notes;
  bool checks = true;
  bool downloads = false;
  QStringList calls;
};

// Saves are recorded in the same list as the controller's calls, so their order shows.
struct Card {
  // The model's clock is a fixed day at 18:00, so the 15:07 check in theStatusRowFollowsTheUpdater
  // falls on the same day and reads as "Today".
  Card() {
    model.now = [] { return QDateTime(QDate(2026, 3, 5), QTime(18, 0)); };
    model.setActions(&actions);
    model.setControls(&controls);
    // Each savedAtChanged from the window state appends "saved" to the controller's list, so one
    // list holds both the stores and the saves.
    QObject::connect(&state, &SettingsWindowState::savedAtChanged, [this] { controls.calls << u"saved"_s; });
    actions.setTarget(&state);
    // Each save a moment apart, so each one changes the time the page shows.
    actions.now = [this] { return QDateTime(QDate(2026, 3, 5), QTime(18, 0)).addSecs(++saves); };
  }
  FakeControls controls;
  SettingsWindowState state;
  SettingsActions actions;
  UpdatesCardModel model;
  // Counts the times `actions.now` was called; the nth call returns 18:00 plus n seconds.
  int saves = 0;
};

}  // namespace

class UpdatesCardTest : public QObject {
  Q_OBJECT

 private slots:
  void anUpdaterThatDoesNotRunOffersNothing() {
    UpdatesCardModel model;
    model.setControls(&UpdateControls::none());
    QCOMPARE(model.statusLine(), u"Running v"_s + Build::version() + u'.');
    QCOMPARE(model.statusDetail(), u"Tessalo Dev, the development build, never updates itself."_s);
    QVERIFY(!model.checkShown());
    QVERIFY(!model.checksEnabled());
    QVERIFY(!model.downloadsEnabled());
    QVERIFY(!model.updateShown());
    model.setChecks(true);  // a disabled switch stores nothing
    QVERIFY(!model.checks());
  }

  // Traced: with no last check the detail is "Not checked yet"; `check()` reaches `checkQuietly`
  // once; while busy the title becomes "Checking…", the button is disabled and a second `check()`
  // adds nothing; once no longer busy, with a last check at 15:07, the title is "Check Now" again
  // and the detail starts with "Last check: Today, ".
  void theStatusRowFollowsTheUpdater() {
    Card card;
    QCOMPARE(card.model.statusLine(), u"Running v1.4."_s);
    QCOMPARE(card.model.statusDetail(), u"Not checked yet"_s);
    QVERIFY(card.model.checkShown());
    QCOMPARE(card.model.checkTitle(), u"Check Now"_s);
    card.model.check();
    QCOMPARE(card.controls.calls, QStringList{u"check"_s});
    // The spy is made after the first `check()`, so it counts only what the next `changed()` from
    // the controls causes: exactly one `changed` from the model.
    QSignalSpy changed(&card.model, &UpdatesCardModel::changed);
    card.controls.busy = true;
    card.controls.line = u"Checking…"_s;
    emit card.controls.changed();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(card.model.checkTitle(), u"Checking…"_s);
    QVERIFY(!card.model.checkEnabled());
    card.model.check();  // pressing the disabled button does nothing
    QCOMPARE(card.controls.calls.size(), 1);
    card.controls.busy = false;
    card.controls.checked = QDateTime(QDate(2026, 3, 5), QTime(15, 7));
    emit card.controls.changed();
    QCOMPARE(card.model.checkTitle(), u"Check Now"_s);
    QVERIFY(card.model.checkEnabled());
    QVERIFY(card.model.statusDetail().startsWith(u"Last check: Today, "_s));
  }

  // Columns: the offered version, whether this copy can install, the notes address, the detail the
  // card should show and whether the install button should show. For example, "this copy cannot"
  // offers 2.0 with installable false, so the detail explains why and the install button is
  // hidden.
  void anOfferedUpdate_data() {
    QTest::addColumn<std::optional<QString>>("offered");
    QTest::addColumn<bool>("installable");
    QTest::addColumn<std::optional<QUrl>>("notes");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("install");
    const std::optional<QUrl> notes(QUrl(u"https://tessalo.example/release-notes/Tessalo-2.0.html"_s));
    QTest::newRow("none offered") << std::optional<QString>() << true << std::optional<QUrl>() << QString() << false;
    QTest::newRow("installable") << std::optional(u"2.0"_s) << true << notes << u"You have v1.4."_s << true;
    QTest::newRow("this copy cannot") << std::optional(u"2.0"_s) << false << notes
                                      << u"This copy cannot update itself. Install it in a folder you can write to first."_s
                                      << false;
    QTest::newRow("no notes address") << std::optional(u"2.0"_s) << true << std::optional<QUrl>() << u"You have v1.4."_s
                                      << true;
  }
  void anOfferedUpdate() {
    QFETCH(std::optional<QString>, offered);
    QFETCH(bool, installable);
    QFETCH(std::optional<QUrl>, notes);
    QFETCH(QString, detail);
    QFETCH(bool, install);
    Card card;
    card.controls.offered = offered;
    card.controls.installable = installable;
    card.controls.notes = notes;
    emit card.controls.changed();
    QCOMPARE(card.model.updateShown(), offered.has_value());
    // The title puts a "v" before the offered "2.0"; with no offer the title is empty.
    QCOMPARE(card.model.updateTitle(), offered ? u"v2.0 is available."_s : QString());
    QCOMPARE(card.model.updateDetail(), detail);
    // Notes show only when there is both an offer and an address; the "no notes address" row keeps
    // the install button anyway.
    QCOMPARE(card.model.notesShown(), offered && notes);
    QCOMPARE(card.model.installShown(), install);
    if (install) QCOMPARE(card.model.installTitle(), u"Install v2.0"_s);
    // `install()` is pressed on every row, but only the rows that show the button reach the
    // controller.
    card.model.install();
    QCOMPARE(card.controls.calls, install ? QStringList{u"install"_s} : QStringList{});
  }

  void theDownloadSwitchWorksOnlyWhileChecksAreOn() {
    Card card;
    card.controls.checks = false;
    card.controls.downloads = true;
    UpdatesCardModel fresh;
    fresh.setControls(&card.controls);
    QVERIFY(!fresh.downloadsEnabled());
    // While disabled, the download switch still shows the stored value, which stays on.
    QVERIFY(fresh.downloads());
    QCOMPARE(fresh.downloadsDetail(), u"Works while Check for updates automatically is on."_s);
    fresh.setChecks(true);
    QVERIFY(fresh.downloadsEnabled());
    QVERIFY(fresh.downloads());
    QCOMPARE(fresh.downloadsDetail(), u"Installs each update the next time the app quits."_s);
    QCOMPARE(card.controls.calls, QStringList{u"checks on"_s});
  }

  // Expected order: each store comes first and its save follows right after it; the last, disabled
  // `setDownloads(false)` adds neither.
  void eachFlipIsStoredThenSavedOnce() {
    Card card;
    card.controls.downloads = true;
    UpdatesCardModel& model = card.model;
    model.setDownloads(true);  // the model read the controller's first value: false
    model.setChecks(false);
    QVERIFY(card.controls.downloads);  // the stored download preference stays on
    QVERIFY(!model.downloadsEnabled());
    model.setDownloads(false);  // disabled now: nothing stored, nothing saved
    QCOMPARE(card.controls.calls,
             (QStringList{u"downloads on"_s, u"saved"_s, u"checks off"_s, u"saved"_s}));
  }

  // A `changed()` from the controller refreshes the status texts, but the switches keep the values
  // read in `setControls`.
  void theSwitchesAreReadOnceNotFollowed() {
    Card card;
    QVERIFY(card.model.checks());
    card.controls.checks = false;
    emit card.controls.changed();
    QVERIFY(card.model.checks());
  }
};

class AboutPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void theVersionLineNamesBuildAndCommit() {
    // The formatter puts a "v" before the version and joins it with the build number and the
    // commit.
    QCOMPARE(AboutPaneModel::versionLine(u"1.4"_s, u"57"_s, u"3fa9c1e"_s), u"v1.4, build 57, from commit 3fa9c1e."_s);
    // This build was given no number: the line says 1, while diagnostics repeat the version.
    QCOMPARE(UpdateWords::build(), u"1"_s);
    // The running version is Build::version followed by Build::version again in parentheses.
    QCOMPARE(UpdateController::runningVersion(), Build::version() + u" ("_s + Build::version() + u')');
    AboutPaneModel about;
    // The instance's line takes Build::version, build "1" and Build::sha.
    QCOMPARE(about.versionLine(), u"v"_s + Build::version() + u", build 1, from commit "_s + Build::sha() + u'.');
  }

  void theTextsNameTheSiteAndThisComputer() {
    AboutPaneModel about;
    const QString host = WebLinks::site().host();
    QCOMPARE(about.siteHost(), host);
    // The subline joins "the" and "way" with a non-breaking space, so a line break cannot fall
    // between them.
    QCOMPARE(about.subline(),
             u"Spaced repetition on the computer and at "_s + host + u", with iPhone and iPad on the\u00a0way."_s);
    QCOMPARE(about.dataNote(), u"Signed in, your account on "_s + host +
                                   u" keeps a copy of everything too. A deck's own export is on its page, under More."_s);
    QVERIFY(about.collectionDetail().endsWith(u"Nothing else on this computer uses this folder."_s));
    QCOMPARE(about.folder(), dataFolder());
    // The collection file lies inside the data folder.
    QVERIFY(about.collectionFile().startsWith(dataFolder() + u'/'));
  }
};

namespace {
int runUpdatesCard(int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  UpdatesCardTest updates;
  AboutPaneTest about;
  // `|` rather than `||` runs both classes even when the first fails; the result is nonzero if
  // either one reports failures.
  return QTest::qExec(&updates, argc, argv) | QTest::qExec(&about, argc, argv);
}
}  // namespace
TESSALO_QT_TEST_RUN("updates_card", runUpdatesCard)

#include "updates_card_test.moc"
