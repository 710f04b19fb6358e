// Our updater against the stand-in serving a folder of updates on 127.0.0.1: a signed feed, a
// signed archive, the guarded unpacking, the install beside the running version and the switch
// of the "current" link. Every failure leaves the running version and the link as they were and
// no scratch behind. Keys are made per run; nothing here reaches the internet.
#include "QtTestPrograms.h"
#include "TestHelpers.h"
#include "testing/service/StandIn.h"
#include "testing/update/UpdateKit.h"
#include "updates/updater/Feed.h"
#include "updates/updater/FeedUpdater.h"
#include "updates/updater/Relaunch.h"
#include "updates/updater/Unpack.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

using namespace tessalo;
using namespace tessalo::test;
using tessalo::testing::ArchiveEntry;

namespace {

using Kind = ArchiveEntry::Kind;

const std::string program = "#!/bin/sh\necho Tessalo 2.0\n";

// Returns a fresh list on each call, so a test can append or erase entries without affecting other
// tests. Index 1 is the program, which cases 12 and 13 depend on. The readme's mode 04644 is 0644
// plus the setuid bit, which the good install must drop.
std::vector<ArchiveEntry> goodEntries() {
  return {{"bin", Kind::folder, "", "", 0755},
          {"bin/tessalo", Kind::file, program, "", 0755},
          {"lib/readme.txt", Kind::file, "the new version", "", 04644}};
}

// Everything the driver is told, and answers that install whenever asked.
struct Recorder : UpdateUserDriver, UpdaterDelegate {
  // Labels in the order the updater calls the driver and the delegate; tests compare whole lists,
  // so the order of the calls is part of what is checked.
  QStringList events;
  // Set only by showUpdaterError; the failure table compares its code.
  std::optional<UpdateError> error;
  // Becomes true on "no update", on an error or on a relaunch; install() waits on it, so a cycle
  // that ends any other way runs into the timeout.
  bool finished = false;
  // Sum of every chunk length reported while downloading; the good install compares it with the
  // size of the served archive.
  quint64 received = 0;
  // Chooses the answer to showUpdateFound; the quiet-download test sets it false so a found update
  // is dismissed.
  bool install = true;

  void showUserInitiatedUpdateCheck(std::function<void()>) override { events << QStringLiteral("checking"); }
  // The reply is given inside the call, so the updater continues from here before this method
  // returns.
  void showUpdateFound(const UpdateItem& item, FoundUpdateState, std::function<void(UpdateChoice)> reply) override {
    events << QStringLiteral("found ") + item.version;
    reply(install ? UpdateChoice::install : UpdateChoice::dismiss);
  }
  // Release notes are fetched beside the download, so their position in events is not fixed; the
  // good-install test removes this label before comparing.
  void showDownloadedReleaseNotes(const QByteArray& data, const QString&, const QUrl&) override {
    events << QStringLiteral("notes ") + QString::fromUtf8(data);
  }
  void showReleaseNotesFailedToDownload(const UpdateError&) override { events << QStringLiteral("notes failed"); }
  void showUpdateNotFound(const UpdateError&, std::function<void()>) override {
    events << QStringLiteral("none");
    finished = true;
  }
  void showUpdaterError(const UpdateError& failure, std::function<void()>) override {
    error = failure;
    finished = true;
  }
  void showDownloadInitiated(std::function<void()>) override { events << QStringLiteral("downloading"); }
  void showDownloadDidReceiveExpectedContentLength(quint64) override {}
  void showDownloadDidReceiveData(quint64 length) override { received += length; }
  void showDownloadDidStartExtractingUpdate() override { events << QStringLiteral("extracting"); }
  void showExtractionReceivedProgress(double) override {}
  // Always agrees, so an install that gets this far goes on to the relaunch step.
  void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override {
    events << QStringLiteral("ready");
    reply(UpdateChoice::install);
  }
  void showInstallingUpdate(bool, std::function<void()>) override { events << QStringLiteral("installing"); }
  void showUpdateInstalledAndRelaunched(bool, std::function<void()>) override {}
  void showUpdateInFocus() override {}
  void dismissUpdateInstallation() override {}

  void foundValidUpdate(const UpdateItem&) override {}
  void didNotFindUpdate() override {}
  // Logged once per cycle; the probe and unreachable-feed tests count these labels to prove a
  // cycle ends exactly once.
  void didFinishUpdateCycle(const std::optional<UpdateError>&) override { events << QStringLiteral("cycle"); }
  // A relaunch ends the wait just like an error; install() then checks that the quit callback
  // fired exactly when this label was recorded.
  void willRelaunchApplication() override {
    events << QStringLiteral("relaunch");
    finished = true;
  }
};

// Hashes a tree so that any added or removed entry, changed content or changed permission changes
// the result. Each entry adds its absolute path, its bytes when it opens as a file (folders add
// none) and its permission flags. Hidden entries are included so leftover scratch is caught.
// Because the paths are absolute, digests are only comparable for the same location.
QByteArray folderDigest(const QString& path) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  QStringList names;
  while (it.hasNext()) names << it.next();
  // Sorting makes the digest independent of the order in which the iterator visits entries.
  names.sort();
  for (const QString& name : names) {
    hash.addData(name.toUtf8());
    QFile file(name);
    if (file.open(QIODevice::ReadOnly)) hash.addData(file.readAll());
    hash.addData(QByteArray::number(QFileInfo(name).permissions().toInt()));
  }
  return hash.result();
}

}  // namespace

class UpdaterTest : public QObject {
  Q_OBJECT

  QTemporaryDir home_;
  // A new timestamped folder per init(), so one test's leftovers never reach the next.
  QString root_;
  QString served_;
  // Signs feeds and archives; its public half goes into every config, so anything signed by
  // another key must fail.
  tessalo::testing::UpdateKey key_ = tessalo::testing::UpdateKey::make();
  std::unique_ptr<tessalo::testing::StandIn> service_;
  std::unique_ptr<QSettings> settings_;

  // The path passed as the executable; the test that moves it elsewhere expects canReplaceItself()
  // to be false.
  QString running() const { return root_ + QStringLiteral("/versions/1.0/bin/tessalo"); }
  // symLinkTarget resolves the relative target "versions/1.0" against root_, which is why
  // comparisons use root_ + "/versions/...".
  QString currentTarget() const { return QFileInfo(root_ + QStringLiteral("/current")).symLinkTarget(); }
  std::string url(const std::string& name) const { return service_->baseUrl() + "/updates/" + name; }

  // Truncating lets a later call replace an earlier file, as the failure cases do for feed.json
  // after publish().
  void serve(const std::string& name, const std::string& bytes) {
    QFile file(served_ + u'/' + QString::fromStdString(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
  }

  // Returns an empty string when the file cannot be opened. publish() uses it to read back the
  // archive it just wrote, so the length and signature cover the exact bytes served.
  std::string readServed(const std::string& name) {
    QFile file(served_ + u'/' + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return bytes.toStdString();
  }

  // The archive and a feed offering it as 2.0; `length` and `signature` override what is signed.
  void publish(const std::vector<ArchiveEntry>& entries, const std::string& filter = "gzip",
               std::optional<long long> length = std::nullopt, std::optional<std::string> signature = std::nullopt) {
    // A fixed name, so each publish replaces the previous archive.
    const QString archivePath = served_ + QStringLiteral("/v2.tar");
    tessalo::testing::writeArchive(archivePath.toStdString(), entries, filter);
    const std::string archive = readServed("v2.tar");
    // The archive is listed under the build's CPU architecture, the same value config() gives the
    // updater, so the item matches on this machine.
    nlohmann::json item = {{"version", "2.0"},
                           {"display_version", "2.0"},
                           {"published", "2026-12-01T10:00:00Z"},
                           {"release_notes_url", url("notes.html")},
                           {"archives",
                            {{QSysInfo::buildCpuArchitecture().toStdString(),
                              {{"url", url("v2.tar")},
                               {"length", length.value_or(static_cast<long long>(archive.size()))},
                               {"ed25519", tessalo::testing::base64(signature.value_or(key_.sign(archive)))}}}}}};
    // The one-item array is signed by key_ as a whole feed document.
    serve("feed.json", key_.feed(nlohmann::json::array({item}).dump()));
    // Served at the item's release_notes_url; the good install expects the label "notes <p>New
    // things</p>".
    serve("notes.html", "<p>New things</p>");
  }

  // The quit callback writes through the pointer, so the caller's bool must outlive every use of
  // the updater; each caller keeps it on its stack beside the updater.
  FeedUpdater::Config config(bool* quit) {
    FeedUpdater::Config config;
    config.feed = QUrl(QString::fromStdString(url("feed.json")));
    config.publicKey = QByteArray::fromStdString(key_.publicKey);
    config.runningVersion = QStringLiteral("1.0");
    config.executable = running();
    config.architecture = QSysInfo::buildCpuArchitecture();
    config.timeout = std::chrono::milliseconds(5000);
    config.quit = [quit] { *quit = true; };
    return config;
  }

  // Runs one check the user started, answering install everywhere, until it ends.
  void install(Recorder& recorder, Unpack::Limits limits = {}) {
    bool quit = false;
    FeedUpdater::Config setup = config(&quit);
    setup.limits = limits;
    FeedUpdater updater(setup, *settings_, recorder, recorder);
    // start() returns an empty optional on success; the start test reads ->code from the error it
    // returns otherwise.
    QVERIFY(!updater.start());
    updater.checkForUpdates();
    // Spins the event loop for up to 30 s, so network replies and updater callbacks are delivered
    // while waiting.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.finished, 30000);
    // Quit must be requested exactly when a relaunch happened; a failed cycle must not quit the
    // application.
    QCOMPARE(quit, recorder.events.contains(QStringLiteral("relaunch")));
  }

  // A failure must leave the old folder byte for byte as before, keep the link on 1.0, leave no
  // other entry under versions, and request no relaunch.
  void verifyUntouched(const QByteArray& before) {
    QCOMPARE(folderDigest(root_ + QStringLiteral("/versions/1.0")), before);
    QCOMPARE(currentTarget(), root_ + QStringLiteral("/versions/1.0"));
    QCOMPARE(QDir(root_ + QStringLiteral("/versions")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("1.0")});
    // Empty because init() cleared any earlier request.
    QVERIFY(Relaunch::requested().isEmpty());
  }

 private slots:
  // QtTest runs this before every test function, data rows included, so each row starts from a
  // clean layout.
  void init() {
    root_ = home_.filePath(QStringLiteral("root-") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    served_ = root_ + QStringLiteral("-served");
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/versions/1.0/bin")));
    QVERIFY(QDir().mkpath(served_));
    QFile old(running());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("#!/bin/sh\necho Tessalo 1.0\n");
    old.close();
    // A relative target keeps the link inside root_.
    QVERIFY(QFile::link(QStringLiteral("versions/1.0"), root_ + QStringLiteral("/current")));
    tessalo::testing::StandIn::Options options;
    options.updatesDir = served_.toStdString();
    service_ = std::make_unique<tessalo::testing::StandIn>(options);
    settings_ = std::make_unique<QSettings>(root_ + QStringLiteral("-settings.ini"), QSettings::IniFormat);
    // Clears a relaunch request from an earlier test, since Relaunch::requested() is read through
    // a static call that outlives each updater.
    Relaunch::request({});
  }

  void goodInstallSwitchesTheLinkAndLeavesTheRunningFolderAlone() {
    publish(goodEntries(), "xz");
    // Taken after publishing but before installing, so only the install can change it.
    const QByteArray before = folderDigest(root_ + QStringLiteral("/versions/1.0"));
    Recorder recorder;
    install(recorder);
    // Prints the updater's description when an error was reported.
    QVERIFY2(!recorder.error, qPrintable(recorder.error ? recorder.error->description : QString()));
    // The notes arrive beside the download, whenever they come.
    recorder.events.removeAll(QStringLiteral("notes <p>New things</p>"));
    // The delegate's "cycle" comes right after "checking", before "found 2.0", so the cycle is
    // reported ended while the install continues.
    QCOMPARE(recorder.events, texts({"checking", "cycle", "found 2.0", "downloading", "extracting", "ready",
                                           "installing", "relaunch"}));
    // Every downloaded byte is reported once, so the sum equals the file size.
    QCOMPARE(recorder.received, quint64(QFileInfo(served_ + QStringLiteral("/v2.tar")).size()));
    QCOMPARE(currentTarget(), root_ + QStringLiteral("/versions/2.0"));
    QCOMPARE(Relaunch::requested(), root_ + QStringLiteral("/versions/2.0/bin/tessalo"));
    QCOMPARE(folderDigest(root_ + QStringLiteral("/versions/1.0")), before);
    // setuid is dropped; nothing but the two versions is left in the folder
    QCOMPARE(QFileInfo(root_ + QStringLiteral("/versions/2.0/lib/readme.txt")).permissions() & QFile::ExeOwner, 0);
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(root_ + QStringLiteral("/versions/2.0/lib/readme.txt")).constData(), &status), 0);
    QCOMPARE(status.st_mode & (S_ISUID | S_ISGID), 0u);
    // No staging folder or partial download may remain next to the two versions.
    QCOMPARE(QDir(root_ + QStringLiteral("/versions")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             texts({"1.0", "2.0"}));
  }

  // Each row pairs a failure index, chosen in the switch below, with the error code the updater
  // must report.
  void failedInstallLeavesEverythingAsItWas_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("expected");
    for (const auto& [name, failure, expected] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"feed signed by another key", 0, 1002},
             {"feed without a signature", 1, 1002},
             {"archive signed by another key", 2, 3000},
             {"archive shorter than stated", 3, 2001},
             {"archive longer than stated", 4, 2001},
             {"entry climbing with ..", 5, 3001},
             {"entry with an absolute path", 6, 3001},
             {"symbolic link leading outside", 7, 3001},
             {"hard link", 8, 3001},
             {"device", 9, 3001},
             {"20,001 entries", 10, 3001},
             {"size bomb", 11, 3001},
             {"no program", 12, 3002},
             {"program that fails", 13, 3002},
             {"bzip2, not an allowed compression", 14, 3001},
             {"connection dropped mid-download", 15, 2000},
         }) {
      QTest::newRow(name) << failure << expected;
    }
  }

  void failedInstallLeavesEverythingAsItWas() {
    QFETCH(int, failure);
    QFETCH(int, expected);
    auto entries = goodEntries();
    std::string filter = "gzip";
    std::optional<long long> length;
    std::optional<std::string> signature;
    Unpack::Limits limits;
    switch (failure) {
      // A signature from a fresh key over other bytes, so it cannot verify with key_.
      case 2: signature = tessalo::testing::UpdateKey::make().sign("something else"); break;
      // States 1 << 20 = 1,048,576 bytes, far more than this small archive holds.
      case 3: length = 1 << 20; break;
      // States 100 bytes, less than the archive that is actually served.
      case 4: length = 100; break;
      // bin/../../escaped resolves to one level above the unpack folder; the check after the
      // install looks for "escaped" in the home folder.
      case 5: entries.push_back({"bin/../../escaped", Kind::file, "x"}); break;
      // An absolute path inside the home folder, checked afterwards so an entry written there
      // would be seen.
      case 6: entries.push_back({(home_.path() + QStringLiteral("/absolute")).toStdString(), Kind::file, "x"}); break;
      // From bin/out, four levels up leaves the archive root.
      case 7: entries.push_back({"bin/out", Kind::symlink, "", "../../../.."}); break;
      case 8: entries.push_back({"bin/hard", Kind::hardlink, "", "bin/tessalo"}); break;
      case 9: entries.push_back({"bin/device", Kind::device}); break;
      case 10:
        // Adds 20,000 empty files beside the three good entries.
        for (int i = 0; i < 20000; ++i) entries.push_back({"many/" + std::to_string(i), Kind::file, ""});
        break;
      case 11:
        // The limit is 1 << 20 = 1 MiB while the entry holds 2 << 20 = 2 MiB of zeros, twice the
        // limit; zeros compress well under gzip, so the archive itself stays small.
        limits.byteLimit = 1 << 20;
        entries.push_back({"bomb", Kind::file, std::string(2 << 20, '\0')});
        break;
      // Index 1 is the program, so the version has nothing to run.
      case 12: entries.erase(entries.begin() + 1); break;
      // The program is present but exits with status 3.
      case 13: entries[1].content = "#!/bin/sh\nexit 3\n"; break;
      case 14: filter = "bzip2"; break;
      default: break;
    }
    publish(entries, filter, length, signature);
    // Replaces the feed publish() wrote with an empty list signed by another key.
    if (failure == 0) serve("feed.json", tessalo::testing::UpdateKey::make().feed("[]"));
    // Plain JSON with no signature at all.
    if (failure == 1) serve("feed.json", nlohmann::json{{"signed", "[]"}}.dump());
    if (failure == 15) service_->inject({"GET", "/updates/v2.tar", 0, {}, {}, {}, true});
    const QByteArray before = folderDigest(root_ + QStringLiteral("/versions/1.0"));
    Recorder recorder;
    // limits differ from the defaults only in case 11.
    install(recorder, limits);
    QVERIFY(recorder.error);
    QCOMPARE(recorder.error->code, expected);
    // Neither escaping entry may exist, even though the cycle ended in an error.
    QVERIFY(!QFileInfo::exists(home_.filePath(QStringLiteral("escaped"))));
    QVERIFY(!QFileInfo::exists(home_.filePath(QStringLiteral("absolute"))));
    verifyUntouched(before);
  }

  // The daily check with automatic downloads prepares the version quietly; it becomes current
  // only when the application quits, and nothing relaunches.
  void quietDownloadIsMadeCurrentAtQuit() {
    // zstd here, xz in the good install and gzip by default, so three compressions are exercised.
    publish(goodEntries(), "zstd");
    bool quit = false;
    Recorder recorder;
    // Dismisses any found update, so only the automatic download can prepare 2.0.
    recorder.install = false;
    FeedUpdater updater(config(&quit), *settings_, recorder, recorder);
    QVERIFY(!updater.start());
    // Set before the scheduled check so the check downloads on its own.
    updater.setAutomaticallyDownloadsUpdates(true);
    updater.runScheduledCheck();
    // Waits until the updater reports 2.0 as pending at quit.
    QTRY_COMPARE_WITH_TIMEOUT(updater.pendingAtQuit(), QStringLiteral("2.0"), 30000);
    // The quiet path never reports a download to the driver.
    QVERIFY(!recorder.events.contains(QStringLiteral("downloading")));
    // Prepared but not yet current: the new folder exists while the link still points at 1.0.
    QCOMPARE(currentTarget(), root_ + QStringLiteral("/versions/1.0"));
    QVERIFY(QFileInfo::exists(root_ + QStringLiteral("/versions/2.0/bin/tessalo")));
    // Switches the link synchronously, as the next check shows, without quitting the application
    // or requesting a relaunch.
    updater.installPendingAtQuit();
    QCOMPARE(currentTarget(), root_ + QStringLiteral("/versions/2.0"));
    QVERIFY(!quit);
    QVERIFY(Relaunch::requested().isEmpty());
  }

  void readOnlyRootIsRefusedBeforeDownloading() {
    // Root bypasses permission bits, so the folder would not be read-only for it.
    if (::geteuid() == 0) QSKIP("root writes into read-only folders");
    publish(goodEntries());
    // Read and execute only: the versions folder can be listed but not written.
    QFile::setPermissions(root_ + QStringLiteral("/versions"), QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray before = folderDigest(root_ + QStringLiteral("/versions/1.0"));
    Recorder recorder;
    install(recorder);
    // Write access is restored before any comparison, so a failing check cannot leave a folder the
    // temporary directory then cannot remove.
    QFile::setPermissions(root_ + QStringLiteral("/versions"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(recorder.error->code, 1005);
    // The refusal happens before any download starts.
    QVERIFY(!recorder.events.contains(QStringLiteral("downloading")));
    verifyUntouched(before);
  }

  void programOutsideTheLayoutCannotReplaceItself() {
    publish(goodEntries());
    bool quit = false;
    FeedUpdater::Config setup = config(&quit);
    // An executable outside root_, so there is no versions layout around it.
    setup.executable = home_.filePath(QStringLiteral("elsewhere"));
    Recorder recorder;
    FeedUpdater updater(setup, *settings_, recorder, recorder);
    QVERIFY(!updater.start());
    // Known right after start(), before any check runs.
    QVERIFY(!updater.canReplaceItself());
    updater.checkForUpdates();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.finished, 10000);
    QCOMPARE(recorder.error->code, 1003);
  }

  void olderOrEqualVersionsAreNotOffered() {
    // None is newer than 1.0: 0.9.9 is older, and 1.0.0 equals 1.0 by the comparison tested
    // further down.
    serve("feed.json", key_.feed(nlohmann::json::array({{{"version", "1.0"}}, {{"version", "0.9.9"}}, {{"version", "1.0.0"}}}).dump()));
    Recorder recorder;
    install(recorder);
    // No offer and no error: the cycle goes straight to "none", then ends.
    QCOMPARE(recorder.events, texts({"checking", "none", "cycle"}));
    QVERIFY(!recorder.error);
  }

  void startWithoutFeedOrKeyFails() {
    bool quit = false;
    Recorder recorder;
    // One run without a feed, one without a public key; the same recorder serves both.
    for (int missing = 0; missing < 2; ++missing) {
      FeedUpdater::Config setup = config(&quit);
      if (missing == 0) setup.feed = QUrl();
      if (missing == 1) setup.publicKey.clear();
      FeedUpdater updater(setup, *settings_, recorder, recorder);
      QCOMPARE(updater.start()->code, 5000);
    }
  }

  void startSweepsWhatACrashLeft() {
    const QString versions = root_ + QStringLiteral("/versions");
    // Leftovers: a staging folder, a version folder the link does not point at, a partial download
    // and a spare link.
    QVERIFY(QDir().mkpath(versions + QStringLiteral("/.staging-1234/bin")));
    QVERIFY(QDir().mkpath(versions + QStringLiteral("/3.0/bin")));
    QFile(versions + QStringLiteral("/.download-5678")).open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(QStringLiteral("versions/3.0"), root_ + QStringLiteral("/.current-9999")));
    bool quit = false;
    Recorder recorder;
    FeedUpdater updater(config(&quit), *settings_, recorder, recorder);
    QVERIFY(!updater.start());
    // start() removes everything but the linked 1.0, including the complete but unlinked 3.0.
    QCOMPARE(QDir(versions).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), texts({"1.0"}));
    QVERIFY(!QFileInfo(root_ + QStringLiteral("/.current-9999")).isSymLink());
    QCOMPARE(currentTarget(), root_ + QStringLiteral("/versions/1.0"));
  }

  // A crash after the new folder is in place but before the link moved: the next start of the
  // old version keeps running it and sweeps the unused folder.
  void crashBeforeTheLinkMovesKeepsTheOldVersion() {
    // 2.0 is in place while the link still points at 1.0.
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/versions/2.0/bin")));
    bool quit = false;
    Recorder recorder;
    FeedUpdater updater(config(&quit), *settings_, recorder, recorder);
    QVERIFY(!updater.start());
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/versions/2.0")));
    QCOMPARE(currentTarget(), root_ + QStringLiteral("/versions/1.0"));
  }

  void probeWhileAReadRunsEndsInOneCycle() {
    publish(goodEntries());
    // Delays the feed reply by 300 ms, so the second call arrives while the first read is still
    // running.
    service_->inject({"GET", "/updates/feed.json", 0, {}, {}, std::chrono::milliseconds(300), false, 1});
    bool quit = false;
    Recorder recorder;
    FeedUpdater updater(config(&quit), *settings_, recorder, recorder);
    QVERIFY(!updater.start());
    updater.checkForUpdateInformation();
    updater.checkForUpdateInformation();
    // Exactly one cycle, not one per call.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events.count(QStringLiteral("cycle")), 1, 10000);
    // Waits past the 300 ms delay, so a late second cycle would still be counted.
    QTest::qWait(400);
    QCOMPARE(recorder.events.count(QStringLiteral("cycle")), 1);
    QCOMPARE(service_->requests().size(), 1u);
  }

  void unreachableFeedEndsTheCycleWithAFailure() {
    bool quit = false;
    FeedUpdater::Config setup = config(&quit);
    // A loopback address the test expects nothing to answer.
    setup.feed = QUrl(QStringLiteral("http://127.0.0.1:1/updates/feed.json"));
    Recorder recorder;
    FeedUpdater updater(setup, *settings_, recorder, recorder);
    QVERIFY(!updater.start());
    updater.checkForUpdates();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.finished, 10000);
    QCOMPARE(recorder.error->code, 1000);
    // The failed cycle is still reported ended exactly once.
    QCOMPARE(recorder.events.count(QStringLiteral("cycle")), 1);
  }

  void feedItemsAreReadOnlyWhenWellFormed() {
    // An archive for a CPU name other than the x86_64 requested below.
    const nlohmann::json otherCpu = {{"url", "https://example.com/a"}, {"length", 1},
                                     {"ed25519", tessalo::testing::base64(std::string(64, 'a'))}};
    // Per the checks below, only 2.1 and 2.2 are kept; 2.x, 3.0 and 4.0 are left out. 2.1 has no
    // archives, which makes it information only.
    const std::string items = nlohmann::json::array({
        {{"version", "2.1"}, {"display_version", "2.1 beta"}, {"critical", true}, {"description", "<p>x</p>"}},
        {{"version", "2.x"}},
        {{"version", "3.0"}, {"info_url", "http://example.com/info"}},
        {{"version", "4.0"}, {"archives", {{"other-cpu", otherCpu}}}},
        {{"version", "2.2"}, {"release_notes_url", "http://127.0.0.1:9/notes.html"}},
    }).dump();
    const auto read = Feed::read(QByteArray::fromStdString(key_.feed(items)), QByteArray::fromStdString(key_.publicKey),
                                 QStringLiteral("x86_64"));
    const auto& found = std::get<QList<UpdateItem>>(read);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].displayVersion, QStringLiteral("2.1 beta"));
    QVERIFY(found[0].critical);
    QVERIFY(found[0].informationOnly());
    // 2.1.0 equals 2.1, so the newest item above it is 2.2.
    QCOMPARE(Feed::newest(found, QStringLiteral("2.1.0"))->version, QStringLiteral("2.2"));
    // An empty result when no item is above the given version.
    QVERIFY(!Feed::newest(found, QStringLiteral("2.2")));
    // One byte over the limit is enough to make read return an error text instead of items.
    const QByteArray tooLarge(Feed::documentLimit + 1, ' ');
    QVERIFY(std::holds_alternative<QString>(Feed::read(tooLarge, QByteArray::fromStdString(key_.publicKey), {})));
  }

  void versionsCompareByTheirNumbers_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // Parts compare as numbers: 10 is after 9, unlike a text comparison.
    QTest::newRow("1.10 after 1.9") << "1.10" << "1.9" << 1;
    // Missing trailing parts count as zero.
    QTest::newRow("1.2 equals 1.2.0") << "1.2" << "1.2.0" << 0;
    QTest::newRow("0.9 before 1") << "0.9" << "1" << -1;
  }

  void versionsCompareByTheirNumbers() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto result = Version::compare(*Version::parse(a), *Version::parse(b));
    QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, order);
    // Each malformed string parses to an empty result.
    for (const char* bad : {"", "1.", "v1", "1..2", "1.-2", "1.2a"}) QVERIFY(!Version::parse(QLatin1String(bad)));
  }

  void linksInsideTheFolderStayInside_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inside");
    // The target is resolved from the entry's folder: from bin, "b" is bin/b and "../lib/x" is
    // lib/x, both inside.
    QTest::newRow("sibling") << "bin/a" << "b" << true;
    QTest::newRow("up one to the top") << "bin/a" << "../lib/x" << true;
    // From bin, "../../x" ends one level above the archive root.
    QTest::newRow("up past the top") << "bin/a" << "../../x" << false;
    QTest::newRow("absolute") << "bin/a" << "/etc/passwd" << false;
    // An entry at the top has no parent inside the folder to climb to.
    QTest::newRow("at the top going up") << "a" << "../a" << false;
  }

  void linksInsideTheFolderStayInside() {
    QFETCH(QString, entry);
    QFETCH(QString, target);
    QFETCH(bool, inside);
    QCOMPARE(Unpack::linkStaysInside(entry, target), inside);
  }

  void feedAddressesMustBeHttpsOrLoopback_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    // https is allowed for any host, plain http only for loopback names, and the file scheme
    // never.
    QTest::newRow("https") << "https://tessalo.app/feed.json" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/feed.json" << true;
    QTest::newRow("http localhost") << "http://localhost/feed.json" << true;
    QTest::newRow("http elsewhere") << "http://tessalo.app/feed.json" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
  }

  void feedAddressesMustBeHttpsOrLoopback() {
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(Feed::allowedAddress(QUrl(url)), allowed);
  }
};

TESSALO_QT_TEST("updater", UpdaterTest)
#include "updater_test.moc"
