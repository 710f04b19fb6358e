// The Anki import model against the stand-in service over real HTTP: checking the account's
// imports, choosing a file, uploading it and following the service's import, with the sentences
// it shows. Every test runs with a temporary folder of its own, which must hold no import copy
// once the model is gone.
#include "store/AnkiImport.h"
#include "store/ImportText.h"
#include "StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "build_paths.h"

namespace tessalo::test {
namespace {

using Kind = AnkiImport::Phase::Kind;
using Script = testing::StandIn::ImportScript;

// The package reader's own fixtures: real packages of a few notes.
QString testData(const char* name) {
  // tessalo_core_test_data comes from build_paths.h; the files are looked up in its "anki"
  // subfolder.
  return QString::fromUtf8(tessalo_core_test_data) + QStringLiteral("/anki/") + QString::fromLatin1(name);
}

class AnkiImportTest : public StoreTest {
 protected:
  // Members are built before this body runs, so TMPDIR points at temp_ only after the model
  // exists; the copies made later while choosing a file are the ones importCopies looks for in
  // temp_. The staging folder is the one StoreTest passes to Server::setOptions.
  AnkiImportTest() {
    previousTemp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp_.path().toUtf8());
    QDir().mkpath(home_.filePath(QStringLiteral("staging")));
  }
  ~AnkiImportTest() override { qputenv("TMPDIR", previousTemp_); }

  // The model is dropped first, so the check sees what is left once the model is gone.
  void TearDown() override {
    model.reset();
    EXPECT_EQ(importCopies(), QStringList());
    StoreTest::TearDown();
  }

  // Only the model's copies match the pattern, and Hidden also admits hidden entries.
  QStringList importCopies() const {
    return QDir(temp_.path()).entryList({QStringLiteral("tessalo-import-*")}, QDir::Files | QDir::Hidden);
  }

  // A file in the test's own folder (not the temporary one) with these bytes.
  QString placed(const QString& name, const QByteArray& bytes) {
    const QString path = files_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString placedCopyOf(const char* data, const QString& name) {
    QFile source(testData(data));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    return placed(name, source.readAll());
  }

  // A prefix test with rfind at 0; the list request /api/v1/imports has no trailing slash and is
  // not counted.
  int polls() const {
    int count = 0;
    for (const auto& request : service.requests()) {
      if (request.method == "GET" && request.target.rfind("/api/v1/imports/", 0) == 0) ++count;
    }
    return count;
  }

  // Chooses a small package and waits until it is previewed.
  void chooseSmall(Store* store) {
    // The ASSERTs below only return from this helper; callers wrapping it carry on.
    await(model->choose(placedCopyOf("legacy.apkg", QStringLiteral("small.apkg")), store));
    ASSERT_EQ(model->phase().kind, Kind::previewed) << model->problem().value_or(QString()).toStdString();
    ASSERT_TRUE(model->canSend());
  }

  void waitForPhase(Kind kind) {
    waitUntil([&] { return model->phase().kind == kind; });
  }

  QByteArray previousTemp_;
  QTemporaryDir temp_;
  QTemporaryDir files_;
  // Held by shared_ptr so a test can give up its hold and watch the model through a weak_ptr.
  std::shared_ptr<AnkiImport> model = std::make_shared<AnkiImport>(std::chrono::milliseconds(1));
};

// A local store leaves the model checking and sends no request at all.
TEST_F(AnkiImportTest, NewModelChecksAndALocalStoreChangesNothing) {
  auto store = makeStore();
  ASSERT_EQ(store->mode(), Store::Mode::local);
  await(model->check(store.get()));
  EXPECT_EQ(model->phase().kind, Kind::checking);
  EXPECT_TRUE(service.requests().empty());
}

// The only import on record is already done, so nothing is followed and no file name is shown.
TEST_F(AnkiImportTest, CheckWithNothingRunningIsReady) {
  auto store = signedInStore();
  service.scriptImports({.statuses = {"done"}});
  service.startImport(kEmail, "old.apkg");
  await(model->check(store.get()));
  EXPECT_EQ(model->phase().kind, Kind::ready);
  EXPECT_FALSE(model->fileName());
}

// Of two unfinished imports only the first is followed: every poll has to name its id, and the 2
// polls come from the "reading", "reading", "done" script.
TEST_F(AnkiImportTest, CheckFollowsTheFirstRunningImportUntilItIsDone) {
  auto store = signedInStore();
  service.scriptImports({.statuses = {"reading", "reading", "done"}});
  const auto first = service.startImport(kEmail, "first.colpkg");
  service.startImport(kEmail, "second.apkg");
  await(model->check(store.get()));
  EXPECT_EQ(model->fileName(), QStringLiteral("first.colpkg"));
  EXPECT_EQ(model->phase().kind, Kind::waiting);
  waitForPhase(Kind::finished);
  EXPECT_FALSE(model->phase().failed);
  EXPECT_EQ(polls(), 2);
  for (const auto& request : service.requests()) {
    if (request.target.rfind("/api/v1/imports/", 0) == 0) {
      EXPECT_EQ(request.target, "/api/v1/imports/" + std::to_string(first));
    }
  }
  EXPECT_EQ(model->outcome(), QStringLiteral("Brought in 2 notes and 3 cards."));
}

// An injected 503 on the list makes the check unreachable, with a message and a recorded
// check-failed event.
TEST_F(AnkiImportTest, UnreadableImportsListIsUnreachable) {
  auto store = signedInStore();
  service.inject({.method = "GET", .path = "/api/v1/imports", .status = 503});
  await(model->check(store.get()));
  EXPECT_EQ(model->phase().kind, Kind::unreachable);
  EXPECT_FALSE(model->phase().message.isEmpty());
  EXPECT_TRUE(kinds().contains(QStringLiteral("import.check-failed")));
}

// One upload and the service's import, from the upload's answer to the finished outcome.
struct ImportRun {
  // Also used as the instantiated test's name.
  const char* name;
  Script script;
  bool failed;
  QString outcome;
  QString finishedDetail;  // the event's detail after "import 1 "
};

class ImportRuns : public AnkiImportTest, public ::testing::WithParamInterface<ImportRun> {};

// Each run adds a "Brought" deck through the script; that deck shows up in the store only if the
// model reloads after a done import. send is not awaited, so the phase is sending right away.
TEST_P(ImportRuns, UploadFollowsTheImportToItsOutcome) {
  const ImportRun& run = GetParam();
  auto store = signedInStore();
  nlohmann::json decks = service.collection(kEmail)["decks"];
  Script script = run.script;
  script.adds = {{"decks", {{{"id", "7d0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f61"}, {"name", "Brought"}}}}};
  service.scriptImports(script);
  chooseSmall(store.get());
  model->send(store.get());
  EXPECT_EQ(model->phase().kind, Kind::sending);
  waitForPhase(Kind::finished);
  EXPECT_EQ(model->phase().failed, run.failed);
  EXPECT_EQ(model->outcome(), run.outcome);
  EXPECT_EQ(lastDetail(QStringLiteral("import.finished")), QStringLiteral("import 1 ") + run.finishedDetail);
  EXPECT_EQ(lastDetail(QStringLiteral("import.sent")), QStringLiteral("import 1"));
  EXPECT_FALSE(model->copy());
  EXPECT_EQ(importCopies(), QStringList());
  const bool reloaded = std::any_of(store->decks().begin(), store->decks().end(),
                                    [](const Server::Deck& deck) { return deck.name == u"Brought"; });
  EXPECT_EQ(reloaded, !run.failed) << "a done import reloads the collection, a failed one does not";
}

// The count fields the script reports, with one deck and no reviews or seeds.
nlohmann::json counts(int notes, int cards, int matched) {
  return {{"deck_count", 1}, {"note_count", notes}, {"card_count", cards},
          {"review_count", 0}, {"seed_count", 0}, {"matched_count", matched}};
}

// The rows cover singular and plural, thousands grouping, and the failure messages. An empty
// message and a missing one give the same outcome, but only the empty one leaves a trailing ", "
// in the event detail.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ImportRuns,
    ::testing::Values(
        ImportRun{"DoneNoneMatched", {.statuses = {"queued", "done"}, .counts = counts(1, 1, 0)}, false,
                  QStringLiteral("Brought in 1 note and 1 card."), QStringLiteral("done: 1 notes, 1 cards, 0 matched")},
        ImportRun{"DoneOneMatched", {.statuses = {"queued", "reading", "done"}, .counts = counts(2, 4, 1)}, false,
                  QStringLiteral("Brought in 2 notes and 4 cards. 1 note was already here and was updated in place, "
                                 "with its reviews kept."),
                  QStringLiteral("done: 2 notes, 4 cards, 1 matched")},
        ImportRun{"DoneTwoMatchedAndThousands", {.statuses = {"queued", "done"}, .counts = counts(1204, 2408, 2)}, false,
                  QStringLiteral("Brought in 1,204 notes and 2,408 cards. 2 notes were already here and were updated "
                                 "in place, with their reviews kept."),
                  QStringLiteral("done: 1204 notes, 2408 cards, 2 matched")},
        ImportRun{"FailedWithOwnMessage",
                  {.statuses = {"queued", "failed"}, .message = "That package is damaged.", .counts = counts(0, 0, 0)},
                  true, QStringLiteral("That package is damaged."),
                  QStringLiteral("failed: 0 notes, 0 cards, 0 matched, That package is damaged.")},
        ImportRun{"FailedWithEmptyMessage", {.statuses = {"queued", "failed"}, .message = "", .counts = counts(0, 0, 0)},
                  true, QStringLiteral("That file could not be imported, and nothing was added."),
                  QStringLiteral("failed: 0 notes, 0 cards, 0 matched, ")},
        ImportRun{"FailedWithoutMessage", {.statuses = {"queued", "failed"}, .counts = counts(0, 0, 0)}, true,
                  QStringLiteral("That file could not be imported, and nothing was added."),
                  QStringLiteral("failed: 0 notes, 0 cards, 0 matched")},
        ImportRun{"AlreadyFailedAtTheUpload", {.statuses = {"failed"}, .counts = counts(0, 0, 0)}, true,
                  QStringLiteral("That file could not be imported, and nothing was added."),
                  QStringLiteral("failed: 0 notes, 0 cards, 0 matched")}),
    [](const auto& info) { return std::string(info.param.name); });

// The upload's answer is already final, so the watch ends without a single poll.
TEST_F(AnkiImportTest, ARecordFinalAtTheUploadFinishesWithoutAPoll) {
  auto store = signedInStore();
  service.scriptImports({.statuses = {"done"}, .counts = counts(3, 3, 0)});
  chooseSmall(store.get());
  model->send(store.get());
  waitForPhase(Kind::finished);
  EXPECT_EQ(polls(), 0);
  EXPECT_EQ(model->outcome(), QStringLiteral("Brought in 3 notes and 3 cards."));
}

// The test expects 60 polls, so the single injection with status 0 between the 29 and the 30 must
// break the run of failures: the count starts again, and only the later 30 failures in a row end
// the watch.
TEST_F(AnkiImportTest, FailedPollsAreCountedInARowAndThirtyEndTheWatch) {
  auto store = signedInStore();
  service.scriptImports({.statuses = {"queued", "reading"}});
  service.inject({.method = "GET", .path = "/api/v1/imports/*", .status = 500, .uses = 29});
  service.inject({.method = "GET", .path = "/api/v1/imports/*", .status = 0, .uses = 1});
  service.inject({.method = "GET", .path = "/api/v1/imports/*", .status = 502, .uses = 30});
  chooseSmall(store.get());
  model->send(store.get());
  waitForPhase(Kind::finished);
  EXPECT_EQ(polls(), 60);
  EXPECT_TRUE(model->phase().failed);
  EXPECT_EQ(model->outcome(), QStringLiteral("The server stopped answering while it read the file. The import may still "
                                             "finish there; its cards then arrive the next time Tessalo starts."));
  EXPECT_EQ(lastDetail(QStringLiteral("import.stopped-watching")),
            QStringLiteral("import 1: 30 checks in a row failed; the server keeps reading"));
}

// A 413 at the upload sends the model back to previewed with the service's own sentence, stops it
// from sending again and removes the copy.
TEST_F(AnkiImportTest, ARefusedUploadShowsTheServicesSentenceAndDropsTheCopy) {
  auto store = signedInStore();
  service.scriptImports({.message = "That file is larger than your plan allows.", .status = 413});
  chooseSmall(store.get());
  model->send(store.get());
  waitForPhase(Kind::previewed);
  EXPECT_EQ(model->problem(), QStringLiteral("That file is larger than your plan allows."));
  EXPECT_FALSE(model->canSend());
  EXPECT_EQ(importCopies(), QStringList());
  EXPECT_TRUE(kinds().contains(QStringLiteral("import.send-failed")));
}

// Delaying the revocation by 1500 ms lets the upload's answer arrive after signOut has switched
// the store to local but before the sign-out request finishes; the model then stays sending and
// never polls.
TEST_F(AnkiImportTest, AnUploadThatSucceedsAfterSignOutStaysSending) {
  auto store = signedInStore();
  service.scriptImports({.statuses = {"queued", "done"}});
  // The revocation waits, so the upload is answered first.
  service.inject({.method = "POST", .path = "/api/v1/sign_out", .delay = std::chrono::milliseconds(1500)});
  chooseSmall(store.get());
  model->send(store.get());
  store->signOut();
  ASSERT_EQ(store->mode(), Store::Mode::local);
  waitUntil([&] { return kinds().contains(QStringLiteral("import.sent")); });
  EXPECT_EQ(model->phase().kind, Kind::sending);
  EXPECT_FALSE(model->copy());
  EXPECT_EQ(importCopies(), QStringList());
  EXPECT_EQ(polls(), 0);
}

// send does nothing before a file is chosen, and nothing after sign-out either, while canSend
// stays true.
TEST_F(AnkiImportTest, SendDoesNothingUnlessItCanSend) {
  auto store = signedInStore();
  model->send(store.get());
  EXPECT_EQ(model->phase().kind, Kind::checking);
  chooseSmall(store.get());
  store->signOut();
  model->send(store.get());
  EXPECT_EQ(model->phase().kind, Kind::previewed);
  EXPECT_TRUE(model->canSend());
}

// Once the test drops its pointer the model is still alive, so something else holds it while the
// upload runs; it goes only after the import finished and was recorded.
TEST_F(AnkiImportTest, AnUploadOutlivesTheScreensHoldOnTheModel) {
  auto store = signedInStore();
  service.scriptImports({.statuses = {"queued", "reading", "done"}, .counts = counts(5, 5, 0)});
  chooseSmall(store.get());
  model->send(store.get());
  std::weak_ptr<AnkiImport> kept = model;
  model.reset();
  ASSERT_FALSE(kept.expired());
  waitUntil([&] { return kept.expired(); });
  EXPECT_EQ(lastDetail(QStringLiteral("import.finished")), QStringLiteral("import 1 done: 5 notes, 5 cards, 0 matched"));
}

// What choosing a file makes of it.
struct Choice {
  // Also used as the instantiated test's name.
  const char* name;
  QString fileName;
  const char* data;          // a test data file to copy, or null
  QByteArray bytes;          // else these bytes
  QString copySuffix;        // of the copy while it is held; empty when none is kept
  bool canSend;
  // The preview sentence shown for the file; empty when it could not be read.
  QString contents;
};

class Choices : public AnkiImportTest, public ::testing::WithParamInterface<Choice> {};

// When data is null the bytes are written instead. The NoExtension row shows the copy's suffix
// follows what the file holds, not its name.
TEST_P(Choices, ChoosingCopiesOpensAndPreviews) {
  const Choice& choice = GetParam();
  auto store = signedInStore();
  const QString path = choice.data ? placedCopyOf(choice.data, choice.fileName) : placed(choice.fileName, choice.bytes);
  await(model->choose(path, store.get()));
  EXPECT_EQ(model->phase().kind, Kind::previewed);
  EXPECT_EQ(model->fileName(), choice.fileName);
  EXPECT_EQ(model->canSend(), choice.canSend);
  if (choice.copySuffix.isEmpty()) {
    EXPECT_FALSE(model->copy());
    EXPECT_EQ(importCopies(), QStringList());
  } else {
    ASSERT_TRUE(model->copy());
    EXPECT_TRUE(model->copy()->endsWith(choice.copySuffix)) << model->copy()->toStdString();
    EXPECT_EQ(importCopies().size(), 1);
  }
  EXPECT_EQ(model->contents().value_or(QString()), choice.contents);
  if (choice.canSend) {

    // A readable package leaves no problem and records a read event with its byte count.
    EXPECT_FALSE(model->problem());
    EXPECT_TRUE(lastDetail(QStringLiteral("import.read")).contains(QStringLiteral(" bytes: ")));
  }
}

// The sentence for legacy.apkg, shared by the rows that copy it.
const QString history = QStringLiteral("3 notes and 4 cards in 3 decks, with 4 reviews of history.");

INSTANTIATE_TEST_SUITE_P(
    Files, Choices,
    ::testing::Values(Choice{"Apkg", QStringLiteral("small.apkg"), "legacy.apkg", {}, QStringLiteral(".apkg"), true, history},
                      Choice{"NoExtension", QStringLiteral("exported"), "legacy.apkg", {}, QStringLiteral(".apkg"), true,
                             history},
                      Choice{"Colpkg", QStringLiteral("backup.colpkg"), "new_and_legacy.colpkg", {},
                             QStringLiteral(".colpkg"), true,
                             QStringLiteral("2 notes and 3 cards in 2 decks. It carries no review history, so the 2 "
                                            "cards you have studied keep their place.")},
                      Choice{"NotAPackage", QStringLiteral("notes.txt"), nullptr, QByteArray("just some words\n"), {},
                             false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected text comes from opening the file with AnkiPackage directly and catching its
// EngineError, so the model must show the engine's sentence word for word. "16 bytes" is the
// length of "just some words\n".
TEST_F(AnkiImportTest, ANonPackageShowsTheEnginesSentence) {
  auto store = signedInStore();
  const QString path = placed(QStringLiteral("notes.apkg"), "just some words\n");
  QString expected;
  try {
    AnkiPackage::open(path.toStdString(), temp_.path().toStdString());
  } catch (const EngineError& error) {
    expected = QString::fromStdString(error.text());
  }
  ASSERT_FALSE(expected.isEmpty());
  await(model->choose(path, store.get()));
  EXPECT_EQ(model->problem(), expected);
  EXPECT_FALSE(model->contents());
  EXPECT_TRUE(lastDetail(QStringLiteral("import.unreadable")).startsWith(QStringLiteral("16 bytes: ")));
}

// The file does not exist: the model stays previewed, with the reason inside parentheses and no
// copy.
TEST_F(AnkiImportTest, AFileThatCannotBeCopiedSaysWhy) {
  auto store = signedInStore();
  await(model->choose(files_.filePath(QStringLiteral("gone.apkg")), store.get()));
  EXPECT_EQ(model->phase().kind, Kind::previewed);
  ASSERT_TRUE(model->problem());
  EXPECT_TRUE(model->problem()->startsWith(QStringLiteral("That file could not be opened (")));
  EXPECT_TRUE(model->problem()->endsWith(QStringLiteral(").")));
  EXPECT_FALSE(model->copy());
}

// The second choice is started but not awaited, and the reset comes before it completes; its late
// result must leave the model ready, with no name and no copy.
TEST_F(AnkiImportTest, ResetDeletesTheCopyAndAStaleChoiceChangesNothing) {
  auto store = signedInStore();
  chooseSmall(store.get());
  EXPECT_EQ(importCopies().size(), 1);
  model->reset();
  EXPECT_EQ(importCopies(), QStringList());
  EXPECT_EQ(model->phase().kind, Kind::ready);
  EXPECT_FALSE(model->fileName());

  // A choice overtaken by a reset before its copy is opened.
  auto choosing = model->choose(placedCopyOf("legacy.apkg", QStringLiteral("late.apkg")), store.get());
  model->reset();
  await(std::move(choosing));
  EXPECT_EQ(model->phase().kind, Kind::ready);
  EXPECT_FALSE(model->fileName());
  EXPECT_FALSE(model->copy());
  EXPECT_EQ(importCopies(), QStringList());
}

// On a new model a reset leaves checking as it is. The 300 ms delay on the upload lets the reset
// land while the copy is still being read, and the copy goes once the import has finished.
TEST_F(AnkiImportTest, ResetKeepsCheckingAndTheCopyOfAnUploadUnderWay) {
  model->reset();
  EXPECT_EQ(model->phase().kind, Kind::checking);

  auto store = signedInStore();
  service.scriptImports({.statuses = {"done"}});
  service.inject({.method = "POST", .path = "/api/v1/imports", .delay = std::chrono::milliseconds(300)});
  chooseSmall(store.get());
  model->send(store.get());
  model->reset();
  EXPECT_EQ(importCopies().size(), 1) << "the upload still reads its copy";
  waitForPhase(Kind::finished);
  EXPECT_EQ(importCopies(), QStringList());
}

// The static cleanup removes the copy even while a model still holds it.
TEST_F(AnkiImportTest, LeftCopiesGoAtQuit) {
  auto store = signedInStore();
  chooseSmall(store.get());
  AnkiImport::removeLeftCopies();
  EXPECT_EQ(importCopies(), QStringList());
}

struct PreviewRow {
  const char* name;
  AnkiPreview preview;
  QString sentence;
};

// Fills a preview field by field, in the order the rows pass them.
AnkiPreview previewOf(std::vector<std::string> decks, std::uint64_t notes, std::uint64_t cards, std::uint64_t reviews,
                      std::uint64_t seeds, bool history) {
  AnkiPreview preview;
  preview.decks = std::move(decks);
  preview.notes = notes;
  preview.cards = cards;
  preview.reviews = reviews;
  preview.seeds = seeds;
  preview.history = history;
  return preview;
}

class PreviewSentences : public ::testing::TestWithParam<PreviewRow> {};

TEST_P(PreviewSentences, SayWhatThePackageHolds) {
  EXPECT_EQ(AnkiImport::previewSentence(GetParam().preview), GetParam().sentence);
}

// A "Default" deck is left out of the count when other decks exist (three names give 2 decks) but
// counts when it stands alone. The seed sentence only appears without history, so the first row's
// 3 seeds say nothing.
INSTANTIATE_TEST_SUITE_P(
    Packages, PreviewSentences,
    ::testing::Values(
        PreviewRow{"HistoryWithDefaultDeck", previewOf({"Default", "Verbs", "Nouns"}, 1204, 2408, 15390, 3, true),
                   QStringLiteral("1,204 notes and 2,408 cards in 2 decks, with 15,390 reviews of history.")},
        PreviewRow{"OneOfEach", previewOf({"Verbs"}, 1, 1, 0, 0, false),
                   QStringLiteral("1 note and 1 card in 1 deck.")},
        PreviewRow{"OnlyDefaultCountsOne", previewOf({"Default"}, 2, 2, 1, 0, true),
                   QStringLiteral("2 notes and 2 cards in 1 deck, with 1 review of history.")},
        PreviewRow{"NoDeckNames", previewOf({}, 2, 3, 0, 0, false), QStringLiteral("2 notes and 3 cards in 0 decks.")},
        PreviewRow{"OneSeed", previewOf({"A", "B"}, 2, 2, 0, 1, false),
                   QStringLiteral("2 notes and 2 cards in 2 decks. It carries no review history, so the 1 card you "
                                  "have studied keeps its place.")},
        PreviewRow{"ThousandsOfSeeds", previewOf({"A"}, 3000, 6000, 0, 1000, false),
                   QStringLiteral("3,000 notes and 6,000 cards in 1 deck. It carries no review history, so the 1,000 "
                                  "cards you have studied keep their place.")}),
    [](const auto& info) { return std::string(info.param.name); });

// Commas every three digits from the right; numbers below 1,000 get none.
TEST(ImportText, GroupsThousandsTheUnitedStatesWay) {
  EXPECT_EQ(ImportText::number(12), QStringLiteral("12"));
  EXPECT_EQ(ImportText::number(1234), QStringLiteral("1,234"));
  EXPECT_EQ(ImportText::number(1000000), QStringLiteral("1,000,000"));
}

}  // namespace
}  // namespace tessalo::test
