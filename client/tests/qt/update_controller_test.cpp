// The update controller and driver against a fake updater: the status each report leaves, the
// two automatic settings, the diagnostic texts, and the driver's conversation, where every
// handler the updater hands over is called at most once.
#include "navigation/SettingsPane.h"
#include "QtTestPrograms.h"
#include "TestHelpers.h"
#include "updates/UpdateController.h"
#include "updates/UpdateDefaults.h"
#include "updates/UpdateDriver.h"
#include "updates/updater/FeedUpdater.h"

#include <QDate>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using Stage = UpdateSession::Stage;

namespace {

struct FakeUpdater : Updater {
  int made = 0;
  // probes counts checkForUpdateInformation, the quiet background check; userChecks counts
  // checkForUpdates, the interactive one started by Retry.
  int probes = 0;
  int userChecks = 0;
  // checks and downloads hold the two automatic settings the controller writes through the
  // setters; downloads starts false so a test can see the controller turn it on at start.
  bool checks = true;
  bool downloads = false;
  // When set, start returns this error, which the controller treats as a failed start and then
  // drops the updater.
  std::optional<UpdateError> startFailure;
  std::optional<QDateTime> lastCheck;
  bool replaceable = true;

  std::optional<UpdateError> start() override { return startFailure; }
  void checkForUpdateInformation() override { ++probes; }
  void checkForUpdates() override { ++userChecks; }
  bool automaticallyChecksForUpdates() const override { return checks; }
  void setAutomaticallyChecksForUpdates(bool value) override { checks = value; }
  bool automaticallyDownloadsUpdates() const override { return downloads; }
  void setAutomaticallyDownloadsUpdates(bool value) override { downloads = value; }
  std::optional<QDateTime> lastUpdateCheckDate() const override { return lastCheck; }
  bool canReplaceItself() const override { return replaceable; }
};

// A handler that counts its calls, so a second call shows.
struct Counted {
  int calls = 0;
  // choice keeps the last UpdateChoice passed to a reply handler and stays empty for plain
  // handlers.
  std::optional<UpdateChoice> choice;
  // Both factories capture this, so a Counted must outlive every handler it hands out; each test
  // keeps it on the stack for the whole test.
  std::function<void()> plain() {
    return [this] { ++calls; };
  }
  std::function<void(UpdateChoice)> reply() {
    return [this](UpdateChoice c) {
      ++calls;
      choice = c;
    };
  }
};

// Stands in for the update window: shown tracks visibility, shows counts show calls, records
// collects the driver's record texts and opened collects the URLs it asks to open.
struct Window {
  bool shown = false;
  int shows = 0;
  QStringList records;
  QList<QUrl> opened;

  // The brace list fills Services positionally: show, hide, is-shown query, open URL, record.
  UpdateDriver::Services services() {
    return {[this] { shown = true, ++shows; }, [this] { shown = false; }, [this] { return shown; },
            [this](const QUrl& url) { opened << url; }, [this](const QString& detail) { records << detail; }};
  }
};

// Sets only the code and description and leaves the domain at its default; the default description
// is the text explain is expected to pass through for codes it has no sentence for.
UpdateError updaterError(int code, const QString& description = QStringLiteral("its own words")) {
  UpdateError error;
  error.code = code;
  error.description = description;
  return error;
}

// With an archive set, the driver treats the item as installable;
// learnMoreWithoutAPageOpensNothing resets the archive to get an informational update.
UpdateItem item(const QString& version) {
  UpdateItem item;
  item.version = version;
  item.displayVersion = version;
  item.archive = UpdateArchive{QUrl(QStringLiteral("https://example.com/a.tar.xz")), 10, QByteArray(64, 'x')};
  return item;
}

}  // namespace

class UpdateControllerTest : public QObject {
  Q_OBJECT

  struct Harness {
    // Declared before settings so the folder exists when the ini file path is built; each Harness
    // gets a fresh folder, so stored settings start empty and no test sees another's.
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    // The status object the controller writes into; tests read its availability, status line,
    // checking and failed flags from here.
    UpdateStatus status{nullptr};
    // Raw pointer to the FakeUpdater the controller owns; it stays null until makeUpdater runs, so
    // tests only read it after start.
    FakeUpdater* updater = nullptr;
    // Counts makeUpdater calls, which shows that a repeated start builds the updater only once.
    int made = 0;
    QStringList records;
    QStringList snapshots;
    int remembered = 0;
    Window window;
    // Declared last so it is destroyed first, before the settings, status and window its
    // environment points at.
    std::unique_ptr<UpdateController> controller;

    // The default identifier lets start build an updater; developmentIdentityRunsNoUpdater passes
    // one that makes the controller skip it.
    explicit Harness(const QString& identifier = QStringLiteral("com.quillmoth.tessalo"),
                     std::optional<UpdateError> startFailure = std::nullopt) {
      UpdateController::Environment environment;
      environment.identifier = identifier;
      environment.settings = &settings;
      environment.status = &status;
      // The factory ignores the driver and delegate it receives, sets the start failure, and keeps
      // a raw pointer before ownership moves to the controller.
      environment.makeUpdater = [this, startFailure](UpdateUserDriver&, UpdaterDelegate&) {
        auto made = std::make_unique<FakeUpdater>();
        made->startFailure = startFailure;
        updater = made.get();
        // this-> is needed because the local unique_ptr named made hides the member counter.
        ++this->made;
        return std::unique_ptr<Updater>(std::move(made));
      };
      environment.driverServices = window.services();
      environment.activate = [] {};
      // Error records get an "error: " prefix, so one string compare tells them apart, e.g.
      // "error: updater failed to start: No feed.".
      environment.record = [this](const QString& detail, bool error) {
        records << (error ? QStringLiteral("error: ") : QString()) + detail;
      };
      environment.snapshot = [this](const QString& value) { snapshots << value; };
      environment.rememberSettings = [this] { ++remembered; };
      // Always reporting Settings as open is what makes the relaunch record end in "true".
      environment.settingsOpen = [] { return true; };
      // A 10 ms delay lets QTRY_COMPARE see the first quiet probe soon after start.
      environment.quietCheckDelay = std::chrono::milliseconds(10);
      controller = std::make_unique<UpdateController>(std::move(environment));
    }
  };

  // A driver outside any controller, reporting 1.4 as the running version, for tests that talk to
  // the driver alone.
  static std::unique_ptr<UpdateDriver> driver(Window& window) {
    return std::make_unique<UpdateDriver>(QStringLiteral("1.4"), window.services());
  }

 private slots:
  // The identifier with the dev suffix makes start build nothing, and a quiet check then leaves
  // the status idle with only the running version in its line.
  void developmentIdentityRunsNoUpdater() {
    Harness harness(QStringLiteral("com.quillmoth.tessalo.dev"));
    harness.controller->start();
    QCOMPARE(harness.made, 0);
    QVERIFY(!harness.status.updaterRuns());
    harness.controller->checkQuietly();
    QVERIFY(!harness.status.checking());
    QCOMPARE(harness.status.statusLine(), QStringLiteral("Running ") + UpdateController::displayVersion() + u'.');
  }

  // A second start is ignored; the quiet check comes after the delay rather than inside start, so
  // the probe count is polled.
  void startRunsOnceAndQuietlyChecksSoonAfter() {
    Harness harness;
    harness.controller->start();
    harness.controller->start();
    QCOMPARE(harness.made, 1);
    QVERIFY(harness.status.updaterRuns());
    QVERIFY(harness.status.canUpdate());
    QTRY_COMPARE(harness.updater->probes, 1);
    QVERIFY(harness.status.checking());
    QVERIFY(harness.records.last().startsWith(QStringLiteral("update check started, running ")));
  }

  // The record carries the updater's own description, and afterwards the controller holds no
  // updater and the status says none runs.
  void failedStartIsRecordedAndDropsTheUpdater() {
    Harness harness(QStringLiteral("com.quillmoth.tessalo"), updaterError(5000, QStringLiteral("No feed.")));
    harness.controller->start();
    QVERIFY(!harness.controller->hasUpdater());
    QVERIFY(!harness.status.updaterRuns());
    QCOMPARE(harness.records.last(), QStringLiteral("error: updater failed to start: No feed."));
  }

  // Booleans, number-like or word-like texts and numbers decide by themselves, while a value of
  // another type or no value falls back to shipped; for example "  +007" and 2.5 read as true,
  // "00" and 0 as false.
  void automaticDownloadsFollowTheStoredValue_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QVariant(true) << false << true;
    QTest::newRow("text YES") << QVariant(QStringLiteral("YES")) << false << true;
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << false << true;
    QTest::newRow("text  +007") << QVariant(QStringLiteral("  +007")) << false << true;
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true << false;
    QTest::newRow("text 0") << QVariant(QStringLiteral("00")) << true << false;
    QTest::newRow("number 0") << QVariant(0) << true << false;
    QTest::newRow("number 2.5") << QVariant(2.5) << false << true;
    QTest::newRow("a date falls back") << QVariant(QDate(2025, 3, 1)) << false << false;
    QTest::newRow("nothing falls back") << QVariant() << true << true;
  }

  void automaticDownloadsFollowTheStoredValue() {
    QFETCH(QVariant, stored);
    QFETCH(bool, shipped);
    QFETCH(bool, expected);
    QCOMPARE(UpdateDefaults::downloadsAutomatically(stored, shipped), expected);
  }

  // The shipped default counts only when the map holds a real boolean under the automatic key;
  // unlike a stored value, the text YES is not enough.
  void shippedDefaultNeedsABoolean() {
    QVERIFY(!UpdateDefaults::shipped(std::nullopt));
    QVERIFY(!UpdateDefaults::shipped(QVariantMap{}));
    QVERIFY(!UpdateDefaults::shipped(QVariantMap{{QLatin1String(UpdateDefaults::automaticKey), QStringLiteral("YES")}}));
    QVERIFY(UpdateDefaults::shipped(QVariantMap{{QLatin1String(UpdateDefaults::automaticKey), true}}));
  }

  // Turning checks off also clears the updater's download setting, while downloadsAutomatically
  // still reports the stored true, so the two differ afterwards.
  void turningChecksOffTurnsDownloadsOff() {
    Harness harness;
    harness.controller->setDownloadsAutomatically(true);
    harness.controller->start();
    QVERIFY(harness.updater->downloads);
    harness.controller->setAutomaticallyChecksForUpdates(false);
    QVERIFY(!harness.updater->downloads);
    QVERIFY(harness.controller->downloadsAutomatically());
    QCOMPARE(harness.records.last(), QStringLiteral("updates download and install automatically: false"));
  }

  // With no updater started, the check setting is read from QSettings under the feed updater's key
  // and defaults to true.
  void automaticChecksWithoutAnUpdaterReadTheStoredSetting() {
    Harness harness;
    QVERIFY(harness.controller->automaticallyChecksForUpdates());
    harness.settings.setValue(QLatin1String(FeedUpdater::automaticChecksKey), false);
    QVERIFY(!harness.controller->automaticallyChecksForUpdates());
  }

  // Code 1001 finishing a cycle after didNotFindUpdate means up to date; code 1000 alone is a
  // failure whose status line names the site host and whose record and snapshot carry the code.
  void checksMoveTheStatusAndItsLine() {
    Harness harness;
    harness.controller->start();
    UpdateStatus& status = harness.status;
    harness.controller->checkQuietly();
    QCOMPARE(status.statusLine(), QStringLiteral("Checking…"));
    harness.controller->didNotFindUpdate();
    harness.controller->didFinishUpdateCycle(updaterError(1001));
    QCOMPARE(status.availability(), UpdateStatus::Availability::upToDate);
    QVERIFY(!status.checking());
    QCOMPARE(status.statusLine(), UpdateController::displayVersion() + QStringLiteral(" is up to date."));
    QVERIFY(status.lastChecked());
    QVERIFY(harness.snapshots.last().startsWith(QStringLiteral("up to date, checked ")));

    // A second check on the same controller shows the failure path starting from the up-to-date
    // state.
    harness.controller->checkQuietly();
    harness.controller->didFinishUpdateCycle(updaterError(1000));
    QCOMPARE(status.availability(), UpdateStatus::Availability::unknown);
    QVERIFY(status.failed());
    QCOMPARE(status.statusLine(), WebLinks::site().host() + QStringLiteral(" could not be reached."));
    QCOMPARE(harness.records.last(), QStringLiteral("error: update check failed, updater code 1000"));
    QVERIFY(harness.snapshots.last().startsWith(QStringLiteral("check failed (updater 1000), ")));
  }

  // With a version already known, a failed cycle (2000) keeps it, sets no failure and records
  // nothing; the status line then shows only the running version.
  void aFailedCycleKeepsAKnownUpdate() {
    Harness harness;
    harness.controller->start();
    harness.controller->foundValidUpdate(item(QStringLiteral("2.0")));
    const int recorded = harness.records.size();
    harness.controller->didFinishUpdateCycle(updaterError(2000));
    QCOMPARE(harness.status.availableVersion(), QStringLiteral("2.0"));
    QVERIFY(!harness.status.failed());
    QCOMPARE(harness.records.size(), recorded);
    QCOMPARE(harness.status.statusLine(), QStringLiteral("Running ") + UpdateController::displayVersion() + u'.');
  }

  // No start is needed for these reports. Without a full release notes URL the link is built from
  // the version; a given URL is used as it stands.
  void foundUpdateWithoutNotesLinksTheSitesPage() {
    Harness harness;
    harness.controller->foundValidUpdate(item(QStringLiteral("2.0")));
    QCOMPARE(harness.status.releaseNotesURL(), WebLinks::release(QStringLiteral("2.0")));
    QVERIFY(harness.snapshots.last().startsWith(QStringLiteral("v2.0 available, checked ")));
    UpdateItem withNotes = item(QStringLiteral("2.1"));
    withNotes.fullReleaseNotesURL = QUrl(QStringLiteral("https://tessalo.app/full.html"));
    harness.controller->foundValidUpdate(withNotes);
    QCOMPARE(harness.status.releaseNotesURL(), withNotes.fullReleaseNotesURL);
  }

  // Signals fire only on a change: three sets with two distinct versions give two availability
  // signals, and clearing an already empty date is silent.
  void statusSettersAreSilentWithoutAChange() {
    UpdateStatus status{nullptr};
    QSignalSpy availability(&status, &UpdateStatus::availabilityChanged);
    QSignalSpy checked(&status, &UpdateStatus::lastCheckedChanged);
    status.setAvailability(UpdateStatus::Availability::available, QStringLiteral("2.0"));
    status.setAvailability(UpdateStatus::Availability::available, QStringLiteral("2.0"));
    status.setAvailability(UpdateStatus::Availability::available, QStringLiteral("2.1"));
    QCOMPARE(availability.size(), 2);
    status.setLastChecked(std::nullopt);
    status.setLastChecked(QDateTime::fromSecsSinceEpoch(0));
    QCOMPARE(checked.size(), 1);
  }

  // Relaunch asks the environment to remember the Settings state once and records whether Settings
  // was open.
  void relaunchWritesTheReceiptAndRecords() {
    Harness harness;
    harness.controller->willRelaunchApplication();
    QCOMPARE(harness.remembered, 1);
    QCOMPARE(harness.records.last(), QStringLiteral("relaunching for the update; Settings open: true"));
  }

  // An empty build number repeats the version, and an empty version becomes 0, so "1.4" with no
  // build gives "1.4 (1.4)".
  void runningVersionRepeatsAMissingBuildNumber() {
    QCOMPARE(UpdateController::runningVersion(QStringLiteral("1.4"), {}), QStringLiteral("1.4 (1.4)"));
    QCOMPARE(UpdateController::runningVersion({}, {}), QStringLiteral("0 (0)"));
    QCOMPARE(UpdateController::runningVersion(QStringLiteral("1.4"), QStringLiteral("57")), QStringLiteral("1.4 (57)"));
  }

  // Inside a user check the error waits for the person; Retry acknowledges it once, starts a fresh
  // interactive check on the updater and records it as an install start.
  void retryStartsANewInteractiveCheck() {
    Harness harness;
    harness.controller->start();
    UpdateDriver& driver = harness.controller->driver();
    driver.showUserInitiatedUpdateCheck([] {});
    Counted acknowledge;
    driver.showUpdaterError(updaterError(2000), acknowledge.plain());
    driver.session().onRetry();
    QCOMPARE(acknowledge.calls, 1);
    QCOMPARE(harness.updater->userChecks, 1);
    QCOMPARE(harness.records.last(), QStringLiteral("install started, running ") + UpdateController::runningVersion());
  }

  // The driver.

  void quietlyFoundUpdateNeverOpensTheWindow() {
    // With the first option false, as for a background find, the driver answers dismiss at once,
    // never shows the window and only records the version.
    Window window;
    auto d = driver(window);
    Counted reply;
    UpdateItem found = item(QStringLiteral("2.0"));
    d->showUpdateFound(found, {false, false}, reply.reply());
    QCOMPARE(reply.choice, UpdateChoice::dismiss);
    QVERIFY(!window.shown);
    QCOMPARE(window.records, texts({"update found quietly: 2.0"}));
  }

  // Install moves found to downloading, clears bytes counted before it and spends the found
  // handler, so a second Install reaches nothing.
  void installFromFoundCarriesThroughToTheInstall() {
    Window window;
    auto d = driver(window);
    d->showUserInitiatedUpdateCheck([] {});
    Counted found;
    d->showUpdateFound(item(QStringLiteral("2.0")), {true, false}, found.reply());
    QCOMPARE(d->session().stage(), Stage::found);
    // Data arriving while still at found, which Install must discard.
    d->showDownloadDidReceiveData(500);
    d->session().onInstall();
    QCOMPARE(found.choice, UpdateChoice::install);
    QCOMPARE(d->session().stage(), Stage::downloading);
    QCOMPARE(d->session().received(), 0u);
    d->session().onInstall();  // a second press finds no handler
    QCOMPARE(found.calls, 1);
    d->showDownloadInitiated([] {});
    d->showDownloadDidStartExtractingUpdate();
    Counted ready;
    // Because the person already chose install, the ready prompt is answered at once without
    // asking again.
    d->showReadyToInstallAndRelaunch(ready.reply());
    QCOMPARE(ready.choice, UpdateChoice::install);
    QCOMPARE(d->session().stage(), Stage::installing);
  }

  // A second find and download arrive mid-download; closing while downloading runs only one of the
  // two cancel handlers, answers the pending find with dismiss and ends the conversation hidden.
  void cancelWhileDownloadingCancelsAndDismisses() {
    Window window;
    auto d = driver(window);
    d->showUserInitiatedUpdateCheck([] {});
    Counted found;
    d->showUpdateFound(item(QStringLiteral("2.0")), {true, false}, found.reply());
    Counted cancel;
    d->showDownloadInitiated(cancel.plain());
    Counted pending;
    d->showUpdateFound(item(QStringLiteral("2.0")), {true, false}, pending.reply());
    d->showDownloadInitiated(cancel.plain());
    d->session().requestClose();
    d->session().onCancel();
    QCOMPARE(cancel.calls, 1);
    QCOMPARE(pending.choice, UpdateChoice::dismiss);
    QCOMPARE(pending.calls, 1);
    QVERIFY(!window.shown);
    QVERIFY(!d->personAsked());
    QVERIFY(window.records.contains(QStringLiteral("update choice: cancel")));
  }

  // Each listed updater code maps to an opening sentence, some naming the site host; a code
  // without a sentence, or any error from another domain, falls back to the error's own
  // description.
  void explainGivesTheSentenceForEachCode_data() {
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("opening");
    const QString host = WebLinks::site().host();
    QTest::newRow("1002 feed") << "updater" << 1002 << host + QStringLiteral(" did not answer with the list of versions.");
    QTest::newRow("1005 place") << "updater" << 1005 << "This copy is running from a folder where it cannot replace itself.";
    QTest::newRow("2001 download") << "updater" << 2001 << QStringLiteral("The download from ") + host + QStringLiteral(" stopped partway.");
    QTest::newRow("3001 signature") << "updater" << 3001 << "The download did not pass Tessalo's signature check";
    QTest::newRow("4012 install") << "updater" << 4012 << "The system did not let Tessalo replace itself.";
    QTest::newRow("4002 own words") << "updater" << 4002 << "its own words";
    QTest::newRow("other domain") << "network" << 1000 << "its own words";
  }

  void explainGivesTheSentenceForEachCode() {
    QFETCH(QString, domain);
    QFETCH(int, code);
    QFETCH(QString, opening);
    UpdateError error = updaterError(code);
    error.domain = domain;
    QVERIFY2(UpdateDriver::explain(error).startsWith(opening), qPrintable(UpdateDriver::explain(error)));
  }

  // With no conversation started, not-found and error reports are acknowledged immediately and the
  // window stays hidden at stage checking.
  void outcomesNobodyAskedForAreAcknowledgedAtOnce() {
    Window window;
    auto d = driver(window);
    Counted none;
    d->showUpdateNotFound(updaterError(1001), none.plain());
    Counted failed;
    d->showUpdaterError(updaterError(2000), failed.plain());
    QCOMPARE(none.calls, 1);
    QCOMPARE(failed.calls, 1);
    QCOMPARE(d->session().stage(), Stage::checking);
    QVERIFY(!window.shown);
  }

  // Inside a conversation an error becomes stage failed with its explanation, and the
  // acknowledgement waits until the window is closed.
  void failureDuringAConversationShowsItsText() {
    Window window;
    auto d = driver(window);
    d->showUserInitiatedUpdateCheck([] {});
    Counted failed;
    d->showUpdaterError(updaterError(3000), failed.plain());
    QCOMPARE(d->session().stage(), Stage::failed);
    QVERIFY(d->session().failureText().startsWith(QStringLiteral("The download did not pass")));
    QCOMPARE(failed.calls, 0);
    d->session().requestClose();
    QCOMPARE(failed.calls, 1);
    QVERIFY(!window.shown);
    QCOMPARE(window.records, texts({"update window: checking", "update error: updater 3000", "update window: failed"}));
  }

  // Without an archive the update is informational; Learn More answers dismiss and opens nothing
  // when no info URL is set.
  void learnMoreWithoutAPageOpensNothing() {
    Window window;
    auto d = driver(window);
    d->showUserInitiatedUpdateCheck([] {});
    Counted found;
    UpdateItem information = item(QStringLiteral("2.0"));
    information.archive.reset();
    d->showUpdateFound(information, {true, false}, found.reply());
    QVERIFY(d->session().informational());
    d->session().onLearnMore();
    QCOMPARE(found.choice, UpdateChoice::dismiss);
    QVERIFY(window.opened.isEmpty());
    QVERIFY(!window.shown);
    // A file URL as the info page is not opened either.
    information.infoURL = QUrl(QStringLiteral("file:///etc/passwd"));
    d->showUpdateFound(information, {true, false}, found.reply());
    d->session().onLearnMore();
    QVERIFY(window.opened.isEmpty());
  }

  // Dismissing drops the found handler so a later Install reaches nothing, and the next user check
  // clears the notes and offered version left behind.
  void newConversationDropsWhatTheLastLeft() {
    Window window;
    auto d = driver(window);
    d->showUserInitiatedUpdateCheck([] {});
    Counted found;
    UpdateItem offered = item(QStringLiteral("2.0"));
    offered.description = QStringLiteral("<p>Notes</p>");
    d->showUpdateFound(offered, {true, false}, found.reply());
    QCOMPARE(d->session().notesData(), QByteArray("<p>Notes</p>"));
    d->dismissUpdateInstallation();
    d->session().onInstall();
    QCOMPARE(found.calls, 0);
    d->showUserInitiatedUpdateCheck([] {});
    QVERIFY(!d->session().notesData());
    QCOMPARE(d->session().offered(), QString());
  }

  // The second option true means the update is already downloaded, so the session starts at ready
  // and Install answers the found handler with install.
  void alreadyDownloadedUpdateIsOfferedReady() {
    Window window;
    auto d = driver(window);
    Counted found;
    d->showUpdateFound(item(QStringLiteral("2.0")), {true, true}, found.reply());
    QCOMPARE(d->session().stage(), Stage::ready);
    d->session().onInstall();
    QCOMPARE(d->session().stage(), Stage::installing);
    QCOMPARE(found.choice, UpdateChoice::install);
  }
};

// Registers the class as the update_controller program; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
TESSALO_QT_TEST("update_controller", UpdateControllerTest)
#include "update_controller_test.moc"
