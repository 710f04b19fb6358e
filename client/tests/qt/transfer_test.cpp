// The export flow on a real store (a deck written by the engine into a scratch folder and saved
// where the test says), the import sheet's texts per phase, and the Export everything row.
#include "DeckStoreHarness.h"
#include "kit/PortalFileChooser.h"
#include "navigation/AppRequests.h"
#include "QtTestPrograms.h"
#include "transfer/ExportEverythingRowModel.h"
#include "transfer/ExportFlowModel.h"
#include "transfer/ImportViewModel.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

// Checks ExportFlowModel on a real deck store, PortalFileChooser without a bus,
// ExportEverythingRowModel's handling of the menu request, and the texts ImportViewModel shows per
// phase. init() points TMPDIR at a folder this test owns, so every export's scratch folder lands
// where scratchFolders() can see it, and builds a store holding one deck with one card; cleanup()
// drops both, restores the default openSource, demands that no scratch folder is left and puts
// TMPDIR back. Exports run asynchronously: tests start one, poll with waitFor until the flow is
// choosing or has stopped, then read recorded events and the saves folder. These two declarations
// let the import state and the shown texts be QTest data columns.
Q_DECLARE_METATYPE(tessalo::AnkiImport::State)
Q_DECLARE_METATYPE(tessalo::ImportViewModel::Shown)

namespace {

// A missing or unreadable file reads as empty.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY here returns from this helper only; the calling test keeps running.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Yields a megabyte of zeros, then fails.
class BreakingSource final : public QIODevice {
 protected:
  // Hands out zeros until kGood bytes in all, then fails every read; with 16384-byte requests, 64
  // reads fill the megabyte and the 65th returns -1.
  qint64 readData(char* data, qint64 most) override {
    if (given_ >= kGood) {
      // The flow is expected to pass this text on to the recorder and, reworded, to its failure
      // message.
      setErrorString(u"The disk stopped answering."_s);
      return -1;
    }
    // Never more than what remains below kGood, so the last good read may be short.
    const qint64 count = std::min(most, kGood - given_);
    std::memset(data, 0, static_cast<size_t>(count));
    given_ += count;
    return count;
  }
  // Read-only: every write fails.
  qint64 writeData(const char*, qint64) override { return -1; }
  // Sequential, so a reader cannot seek or learn a size in advance.
  bool isSequential() const override { return true; }

 private:
  // 1 << 20 is 1,048,576 bytes.
  static constexpr qint64 kGood = 1 << 20;
  qint64 given_ = 0;
};

// A file counts as a valid package when AnkiPackage::open does not throw; scratch is the folder it
// may unpack into.
bool opensAsPackage(const QString& path, const QString& scratch) {
  try {
    AnkiPackage::open(path.toStdString(), scratch.toStdString());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

class TransferTest : public QObject {
  Q_OBJECT

  QTemporaryDir temp_;
  // Recreated in init(), so each test saves into an empty folder.
  std::unique_ptr<QTemporaryDir> saves_;
  // TMPDIR as it was before init(), put back in cleanup().
  QByteArray previousTemp_;
  // Owns the recorder whose events the tests read; reset after store_ in cleanup().
  std::unique_ptr<DeckStoreHarness> harness_;
  std::unique_ptr<Store> store_;
  // Id of the one deck, Verbs, created in init().
  QString deckId_;

  QStringList scratchFolders() const {
    // Scratch folders whose names start with "Tessalo Export" under the private TMPDIR; cleanup
    // expects none.
    return QDir(temp_.path()).entryList({u"Tessalo Export*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
  }
  QStringList recorded(const QString& kind) const {
    QStringList details;
    // Details of every recorded event of one kind, in recording order.
    for (const auto& event : harness_->recorder.events()) {
      if (event.kind == kind) details.append(event.detail);
    }
    return details;
  }
  // Polls in 10 ms event-loop slices for up to 10 seconds.
  static void waitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The condition is checked once more after the deadline, so a late success still passes.
    QVERIFY(condition());
  }
  // Starts the deck's export and waits until the flow asks where to save it.
  void untilChoosing(ExportFlowModel& flow) {
    // exportDeck returns false when refused; the wait then covers writing the package until the
    // flow asks for a destination.
    QVERIFY(flow.exportDeck(deckId_));
    waitFor([&] { return flow.choosing(); });
  }

 private slots:
  void init() {
    // Saved before overwriting so cleanup can put it back.
    previousTemp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp_.path().toUtf8());
    saves_ = std::make_unique<QTemporaryDir>();
    harness_ = std::make_unique<DeckStoreHarness>();
    store_ = harness_->localStore();
    const auto deck = store_->addDeck(u"Verbs"_s, std::nullopt);
    QVERIFY(deck);
    deckId_ = deck->id;
    // One card is saved and flushed so the export has content in the store.
    store_->saveCard(DeckStoreHarness::basicCard(deckId_, u"hablar"_s, u"to speak"_s));
    store_->flushSaves();
  }

  void cleanup() {
    // The store goes before the harness that made it.
    store_.reset();
    harness_.reset();
    // openSource is static and shared by every flow, so a test that swaps it must not affect the
    // next.
    ExportFlowModel::openSource = [](const QString& path) -> std::unique_ptr<QIODevice> {
      return std::make_unique<QFile>(path);
    };
    // Holds for every test, cancelled and failed ones included.
    QCOMPARE(scratchFolders(), QStringList());
    qputenv("TMPDIR", previousTemp_);
  }

  void savesToANewName() {
    ExportFlowModel flow;
    flow.setStore(store_.get());
    untilChoosing(flow);
    // The suggested name is the deck name with .apkg.
    QCOMPARE(flow.suggestedFile().fileName(), u"Verbs.apkg"_s);
    const QString destination = saves_->filePath(u"mine.apkg"_s);
    // The non-native dialog answers with a bare path rather than a file URL.
    flow.save(QUrl(destination));
    waitFor([&] { return !flow.running(); });
    QVERIFY(opensAsPackage(destination, temp_.path()));
    // Only the file name is recorded, not the full path.
    QCOMPARE(recorded(u"export.saved"_s), QStringList{u"mine.apkg"_s});
    QCOMPARE(flow.failure(), QString());
  }

  void replacesAnExistingFileAndKeepsItsPermissions() {
    const QString destination = saves_->filePath(u"Verbs.apkg"_s);
    writeBytes(destination, "an older export");
    // Owner read and write plus group read, so keeping the group bit shows the permissions were
    // carried over.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(destination, permissions));
    ExportFlowModel flow;
    flow.setStore(store_.get());
    untilChoosing(flow);
    // The destination exists, so the flow asks instead of writing.
    flow.save(QUrl::fromLocalFile(destination));
    // Nothing is written until the user says to replace the file.
    QCOMPARE(flow.replacing(), u"Verbs.apkg"_s);
    // The folder's name, not its path.
    QCOMPARE(flow.replacingFolder(), QFileInfo(saves_->path()).fileName());
    QVERIFY(!flow.choosing());
    QCOMPARE(readAll(destination), QByteArray("an older export"));
    flow.replace();
    QCOMPARE(flow.replacing(), QString());
    waitFor([&] { return !flow.running(); });
    QVERIFY(opensAsPackage(destination, temp_.path()));
    // ReadUser and WriteUser describe the current user's access and are masked off; what remains
    // must equal exactly the owner and group bits set above.
    QCOMPARE(QFile::permissions(destination) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
    // Only the destination remains: no temporary or hidden file is left beside it.
    QCOMPARE(QDir(saves_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Verbs.apkg"_s});
  }

  // The desktop's chooser has asked about the file already: it is replaced without a second question.
  void aReplaceTheDesktopConfirmedIsNotAskedAgain() {
    const QString destination = saves_->filePath(u"Verbs.apkg"_s);
    writeBytes(destination, "an older export");
    ExportFlowModel flow;
    flow.setStore(store_.get());
    untilChoosing(flow);
    // true marks the replace as already confirmed, so replacing() stays empty and the write starts
    // at once.
    flow.save(QUrl::fromLocalFile(destination), true);
    QCOMPARE(flow.replacing(), QString());
    waitFor([&] { return !flow.running(); });
    QVERIFY(opensAsPackage(destination, temp_.path()));
    QCOMPARE(recorded(u"export.saved"_s), QStringList{u"Verbs.apkg"_s});
  }

  // Without a session bus there is no desktop chooser to ask: the caller's own dialog is.
  void withoutABusTheChooserSendsTheCallerToItsOwnDialog() {
    // A connection name never opened, so no portal can answer.
    PortalFileChooser chooser{QDBusConnection(u"no such bus"_s)};
    QSignalSpy unavailable(&chooser, &PortalFileChooser::unavailable);
    // ask still returns true, while unavailable is emitted during the call and asking() stays
    // false.
    QVERIFY(chooser.ask(true, u"Save"_s, u"Save"_s, {u"Anki package (*.apkg)"_s}, QUrl(), u"Verbs.apkg"_s, nullptr));
    QCOMPARE(unavailable.size(), 1);
    QVERIFY(!chooser.asking());
    // No parent window gives an empty parent handle.
    QCOMPARE(PortalFileChooser::parentOf(nullptr), QString());
  }

  // Declining to replace a file goes back to choosing, where the user was; cancelling there
  // leaves the file as it was.
  void decliningToReplaceChoosesAgain() {
    const QString destination = saves_->filePath(u"Verbs.apkg"_s);
    writeBytes(destination, "an older export");
    ExportFlowModel flow;
    flow.setStore(store_.get());
    untilChoosing(flow);
    flow.save(QUrl(destination));
    QCOMPARE(flow.replacing(), u"Verbs.apkg"_s);
    // The rejected file becomes the suggestion again and its folder the starting folder.
    flow.chooseAgain();
    QVERIFY(flow.choosing());
    QCOMPARE(flow.replacing(), QString());
    QCOMPARE(flow.suggestedFile(), QUrl::fromLocalFile(destination));
    QCOMPARE(flow.startFolder(), QUrl::fromLocalFile(saves_->path()));
    // Cancelling while choosing stops the flow at once, with no wait.
    flow.cancel();
    QVERIFY(!flow.running());
    QCOMPARE(readAll(destination), QByteArray("an older export"));
    // The cancellation records the suggested file name.
    QCOMPARE(recorded(u"export.cancelled"_s), QStringList{u"Verbs.apkg"_s});
    QCOMPARE(recorded(u"export.saved"_s), QStringList());
  }

  void cancellingRecordsAndShowsNoAlert() {
    ExportFlowModel flow;
    flow.setStore(store_.get());
    untilChoosing(flow);
    // Stops at once and sets no failure text, so no alert has anything to show.
    flow.cancel();
    QVERIFY(!flow.running());
    QCOMPARE(flow.failure(), QString());
    QCOMPARE(recorded(u"export.cancelled"_s), QStringList{u"Verbs.apkg"_s});
  }

  void aSourceFailingMidwayLeavesTheOldFileAsItWas() {
    const QString destination = saves_->filePath(u"Verbs.apkg"_s);
    writeBytes(destination, "the user's own earlier export");
    // Every source the flow opens now fails after a megabyte; cleanup restores the default.
    ExportFlowModel::openSource = [](const QString&) -> std::unique_ptr<QIODevice> {
      return std::make_unique<BreakingSource>();
    };
    ExportFlowModel flow;
    flow.setStore(store_.get());
    untilChoosing(flow);
    flow.save(QUrl::fromLocalFile(destination));
    flow.replace();
    waitFor([&] { return !flow.running(); });
    // The old bytes are intact and no partial or temporary file remains beside them.
    QCOMPARE(readAll(destination), QByteArray("the user's own earlier export"));
    QCOMPARE(QDir(saves_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Verbs.apkg"_s});
    // The error string is recorded as given; the shown failure puts it after a fixed lead with its
    // first letter lowered.
    QCOMPARE(recorded(u"export.save-failed"_s), QStringList{u"The disk stopped answering."_s});
    QCOMPARE(flow.failure(), u"The file could not be saved there: the disk stopped answering."_s);
  }

  void aFailedExportShowsTheStoresSentence() {
    // A file where the temporary folder should be: the scratch folder cannot be made.
    const QString blocked = temp_.filePath(u"not-a-folder"_s);
    writeBytes(blocked, "x");
    qputenv("TMPDIR", blocked.toUtf8());
    ExportFlowModel flow;
    flow.setStore(store_.get());
    QVERIFY(flow.exportEverything());
    waitFor([&] { return !flow.running(); });
    // Only the lead of the sentence is fixed, so only the start is checked.
    QVERIFY2(flow.failure().startsWith(u"The export folder could not be made at "_s), qPrintable(flow.failure()));
    // Dismissing clears the text.
    flow.dismissFailure();
    QCOMPARE(flow.failure(), QString());
    qputenv("TMPDIR", temp_.path().toUtf8());
  }

  void aRequestDuringARunIsIgnored() {
    ExportFlowModel flow;
    flow.setStore(store_.get());
    QVERIFY(flow.exportDeck(deckId_));
    // A second request while one runs is refused and leaves the deck id unchanged.
    QVERIFY(!flow.exportEverything());
    QCOMPARE(flow.deckId(), deckId_);
    waitFor([&] { return flow.choosing(); });
    // Still refused while the destination is being chosen.
    QVERIFY(!flow.exportDeck(deckId_));
    flow.cancel();
  }

  void aHostGoneBeforeThePackageIsReadyDiscardsIt() {
    auto flow = std::make_unique<ExportFlowModel>();
    flow->setStore(store_.get());
    QVERIFY(flow->exportDeck(deckId_));
    // The flow is destroyed while the package is still being written; export.written shows the
    // work finished without its host.
    flow.reset();
    waitFor([&] { return !recorded(u"export.written"_s).isEmpty(); });
    // One more event-loop pass lets the finished work find its host gone and remove the scratch
    // folder.
    QCoreApplication::processEvents();
    QCOMPARE(scratchFolders(), QStringList());

    // Gone while the destination is chosen.
    flow = std::make_unique<ExportFlowModel>();
    flow->setStore(store_.get());
    untilChoosing(*flow);
    // Destroyed while choosing; cleanup then checks that this scratch folder went too.
    flow.reset();
  }

  void rowTakesTheMenuRequestOnlyWhenIdle() {
    ExportFlowModel flow;
    flow.setStore(store_.get());
    ExportEverythingRowModel row;
    row.setStore(store_.get());
    row.setFlow(&flow);
    QCOMPARE(row.detail(),
             u"Every deck, card and answer, with the pictures, as one file that opens in Anki. No account needed."_s);
    QCOMPARE(ExportEverythingRowModel::helpText(), u"Export Everything (Ctrl+Shift+E)"_s);

    QVERIFY(flow.exportDeck(deckId_));
    // Posted while a deck export runs; the shared flag clears once the row has taken the request.
    AppRequests::shared().post(QString::fromLatin1(AppRequests::exportEverythingName));
    waitFor([] { return !AppRequests::shared().exportEverything(); });
    QCOMPARE(flow.deckId(), deckId_);  // the running export is left alone and the request dropped
    waitFor([&] { return flow.choosing(); });
    flow.cancel();

    // Now the flow is idle, so the same request starts an export of everything.
    AppRequests::shared().post(QString::fromLatin1(AppRequests::exportEverythingName));
    waitFor([&] { return flow.running(); });
    // An empty deck id marks the export of everything.
    QCOMPARE(flow.deckId(), QString());
    waitFor([&] { return flow.choosing(); });
    flow.cancel();
  }

  // Shown is filled by position as phase, workingText, sentence, fileTitle, contents, problem,
  // outcome, failed and canSend; State holds the phase, file name, contents, problem, outcome and
  // the flag that becomes canSend.
  void importTexts_data() {
    using Kind = AnkiImport::Phase::Kind;
    QTest::addColumn<AnkiImport::State>("state");
    QTest::addColumn<ImportViewModel::Shown>("shown");
    const auto file = std::optional<QString>(u"deck.apkg"_s);
    QTest::newRow("checking") << AnkiImport::State{{Kind::checking}, {}, {}, {}, {}, false}
                              << ImportViewModel::Shown{u"checking"_s, u"Checking what this account can import."_s};
    QTest::newRow("ready") << AnkiImport::State{{Kind::ready}, {}, {}, {}, {}, false}
                           << ImportViewModel::Shown{u"ready"_s, {},
                                                     u"Choose an export from Anki. Its cards and history arrive on this "
                                                     "device as soon as the server has read it."_s};
    // With no file name the reading text names no file.
    QTest::newRow("reading, no name") << AnkiImport::State{{Kind::reading}, {}, {}, {}, {}, false}
                                      << ImportViewModel::Shown{u"reading"_s, u"Reading the file."_s};
    // With a file name, the sending text names it.
    QTest::newRow("sending") << AnkiImport::State{{Kind::sending}, file, {}, {}, {}, false}
                             << ImportViewModel::Shown{u"sending"_s, u"Sending deck.apkg."_s};
    QTest::newRow("waiting, no name")
        << AnkiImport::State{{Kind::waiting}, {}, {}, {}, {}, false}
        << ImportViewModel::Shown{u"waiting"_s,
                                  u"Reading the file on the server. Large collections take a few minutes; you can close "
                                  "this, and the cards arrive when it is done."_s};
    QTest::newRow("previewed, sendable")
        << AnkiImport::State{{Kind::previewed}, file, u"1 note and 1 card in 1 deck."_s, {}, {}, true}
        << ImportViewModel::Shown{u"previewed"_s, {}, {}, u"deck.apkg"_s, u"1 note and 1 card in 1 deck."_s, {}, {},
                                  false, true};
    // No file name leaves fileTitle empty while the problem is still shown, and the flag is false,
    // so nothing can be sent.
    QTest::newRow("previewed, problem, no name")
        << AnkiImport::State{{Kind::previewed}, {}, {}, u"That file holds no notes."_s, {}, false}
        << ImportViewModel::Shown{u"previewed"_s, {}, {}, {}, {}, u"That file holds no notes."_s, {}, false, false};
    // The server's message follows a fixed lead, its first letter lowered.
    QTest::newRow("unreachable")
        << AnkiImport::State{AnkiImport::Phase::unreachable(u"The server is down."_s), {}, {}, {}, {}, false}
        << ImportViewModel::Shown{u"unreachable"_s, {},
                                  u"Could not reach the server, which the import needs: the server is down."_s};
    QTest::newRow("finished well") << AnkiImport::State{AnkiImport::Phase::finished(false), file, {}, {},
                                                        u"Brought in 1 note and 1 card."_s, false}
                                   << ImportViewModel::Shown{u"finished"_s, {}, {}, {}, {}, {},
                                                             u"Brought in 1 note and 1 card."_s, false, false};
    // A failed finish sets failed even when no outcome text is given.
    QTest::newRow("finished failed, no outcome")
        << AnkiImport::State{AnkiImport::Phase::finished(true), {}, {}, {}, {}, false}
        << ImportViewModel::Shown{u"finished"_s, {}, {}, {}, {}, {}, {}, true, false};
  }

  void importTexts() {
    QFETCH(AnkiImport::State, state);
    QFETCH(ImportViewModel::Shown, shown);
    // describe is static, so each row is checked without any view model instance.
    const ImportViewModel::Shown described = ImportViewModel::describe(state);
    QCOMPARE(described.phase, shown.phase);
    QCOMPARE(described.workingText, shown.workingText);
    QCOMPARE(described.sentence, shown.sentence);
    QCOMPARE(described.fileTitle, shown.fileTitle);
    QCOMPARE(described.contents, shown.contents);
    QCOMPARE(described.problem, shown.problem);
    QCOMPARE(described.outcome, shown.outcome);
    QCOMPARE(described.failed, shown.failed);
    QCOMPARE(described.canSend, shown.canSend);
  }

  void signedOutSheetCallsNothing() {
    ImportViewModel sheet;
    sheet.setStore(store_.get());
    // The harness store has no signed-in account, so start() is expected to leave the sheet
    // checking and signed out.
    sheet.start();
    QVERIFY(!sheet.signedIn());
    QCOMPARE(sheet.phase(), u"checking"_s);
    // Only the path of the sign-up link is checked, not its host.
    QCOMPARE(sheet.signUpURL().path(), u"/sign_up"_s);
  }
};

TESSALO_QT_TEST("transfer", TransferTest)
#include "transfer_test.moc"
