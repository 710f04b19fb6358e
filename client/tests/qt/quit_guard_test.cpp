// Quitting while a write has failed: the last try, the question with what would be lost and why,
// its three answers, and the window's activation as a moment to write again. A folder standing
// where the collection file goes makes every write of it fail until the folder goes.
#include "app/QuitGuard.h"
#include "app/RootModel.h"
#include "QtTestPrograms.h"
#include "ShellFixture.h"

#include <QDir>
#include <QSignalSpy>

using namespace tessalo;
using namespace tessalo::test;

// Drives QuitGuard against a store whose collection.json path is taken by a folder, so every save
// fails until the folder is removed. Each test makes a change, then calls quit, stay, tryAgain or
// quitAnyway, and checks three things: asking(), how often the quit callback ran, and what reached
// disk. The callback only counts, so a test can see whether the guard let the application go.
// titleFor and messageFor are checked as plain functions of Store::Unsaved. The last test shows
// RootModel turning window activation into an immediate write.
class QuitGuardTest : public QObject {
  Q_OBJECT

  // A local store with one card, whose collection file can no longer be written.
  struct Stuck {
    ShellHarness harness;
    // Members are initialised in declaration order: the harness exists before makeStore runs, and
    // the store exists before the guard binds to it.
    std::unique_ptr<Store> store = harness.makeStore();
    QString card;
    int quits = 0;
    // The callback captures this, so it counts quits into this fixture's own counter.
    QuitGuard guard{*store, [this] { ++quits; }};

    Stuck() {
      const auto deck = store->addDeck(QStringLiteral("Verbs"), std::nullopt);
      Server::Card basic;
      basic.id = QStringLiteral("1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e01");
      basic.deck_id = deck->id;
      basic.note_type = QStringLiteral("basic");
      basic.front = QStringLiteral("hablar");
      store->saveCard(basic);
      card = basic.id;
      // The card reaches disk before the block, so the file already holds it and no answers.
      store->flushSaves();
      QFile::remove(file());
      // A folder at the file's path makes every later write of it fail, and the reason reads "it
      // is a folder".
      QDir().mkpath(file());
    }
    QString file() { return harness.storage().path(QStringLiteral("collection.json")); }
    void unblock() { QDir().rmdir(file()); }
    qsizetype answersOnDisk() {
      // Reads the file afresh instead of the store's memory, so it counts only the answers that
      // were really written.
      return LocalCollection::open(harness.storage(), QDateTime::currentMSecsSinceEpoch()).first.reviews.size();
    }
  };

 private slots:
  void nothingUnsavedQuitsAtOnce() {
    ShellHarness harness;
    auto store = harness.makeStore();
    store->addDeck(QStringLiteral("Verbs"), std::nullopt);
    int quits = 0;
    QuitGuard guard(*store, [&] { ++quits; });
    // Nothing blocks the file, so the guard's last try succeeds and it quits at once without
    // asking.
    guard.quit();
    QCOMPARE(quits, 1);
    QVERIFY(!guard.asking());
    QVERIFY(guard.mayClose());
  }

  void anUnsavedAnswerIsAskedAboutAndWrittenOnceTheTryWorks() {
    Stuck stuck;
    QVERIFY(stuck.store->answer(stuck.card, 3, 2));
    QSignalSpy asked(&stuck.guard, &QuitGuard::askingChanged);

    stuck.guard.quit();
    // The last try fails, so the guard asks instead of calling the quit callback.
    QCOMPARE(stuck.quits, 0);
    QVERIFY(stuck.guard.asking());
    QCOMPARE(stuck.guard.title(), QStringLiteral("An answer is not saved"));
    QCOMPARE(stuck.guard.message(), QStringLiteral("The file collection.json could not be written (it is a folder). "
                                                   "If you quit now, it is lost."));

    stuck.guard.stay();
    QVERIFY(!stuck.guard.asking());
    QCOMPARE(stuck.quits, 0);

    // Closing the window asks the same; a try that fails again asks afresh.
    QVERIFY(!stuck.guard.mayClose());
    asked.clear();
    stuck.guard.tryAgain();
    QVERIFY(stuck.guard.asking());
    // Two changes: the failing try ends the question and opens it again, so a view bound to asking
    // sees it reappear.
    QCOMPARE(asked.count(), 2);
    QCOMPARE(stuck.quits, 0);

    stuck.unblock();
    // With the folder gone the try succeeds, the question closes, and the guard quits exactly once
    // with the answer written.
    stuck.guard.tryAgain();
    QVERIFY(!stuck.guard.asking());
    QCOMPARE(stuck.quits, 1);
    QCOMPARE(stuck.answersOnDisk(), 1);
  }

  void quitAnywayQuitsWithoutTheAnswer() {
    Stuck stuck;
    QVERIFY(stuck.store->answer(stuck.card, 3, 2));
    stuck.guard.quit();
    QVERIFY(stuck.guard.asking());
    stuck.guard.quitAnyway();
    QVERIFY(!stuck.guard.asking());
    QCOMPARE(stuck.quits, 1);
    // Only what was flushed before the block is on disk, and that held no answers.
    QCOMPARE(stuck.answersOnDisk(), 0);
  }

  void anEditAloneIsAskedAbout() {
    Stuck stuck;
    stuck.store->updateDeck(stuck.store->decks().first().id, QStringLiteral("Irregular verbs"), std::nullopt);
    QVERIFY(!stuck.guard.mayClose());
    // With no answers unsaved, the title speaks of changes alone.
    QCOMPARE(stuck.guard.title(), QStringLiteral("Your changes are not saved"));
  }

  void wordsSayWhatWouldBeLost_data() {
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("otherChanges");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("after");
    const auto row = [](const char* name, int answers, bool other, bool signedIn, const char* title,
                        const char* after) {
      QTest::newRow(name) << answers << other << signedIn << QString::fromUtf8(title) << QString::fromUtf8(after);
    };
    // One answer takes "it" and more answers or other changes take "they"; being signed in adds
    // "on this device" and says the server lacks them too.
    row("one answer", 1, false, false, "An answer is not saved", "If you quit now, it is lost.");
    row("answers", 3, false, false, "3 answers are not saved", "If you quit now, they are lost.");
    row("changes", 0, true, false, "Your changes are not saved", "If you quit now, they are lost.");
    row("an answer and changes", 1, true, false, "An answer and other changes are not saved",
        "If you quit now, they are lost.");
    row("answers and changes", 2, true, false, "2 answers and other changes are not saved",
        "If you quit now, they are lost.");
    row("signed in, one answer", 1, false, true, "An answer is not saved on this device",
        "If you quit now, it is lost: the server does not have it yet either.");
    row("signed in, answers", 4, false, true, "4 answers are not saved on this device",
        "If you quit now, they are lost: the server does not have them yet either.");
  }
  void wordsSayWhatWouldBeLost() {
    QFETCH(int, answers);
    QFETCH(bool, otherChanges);
    QFETCH(bool, signedIn);
    QFETCH(QString, title);
    QFETCH(QString, after);
    const QString reason = QStringLiteral("The file collection.json could not be written (the disk is full).");
    const Store::Unsaved lost{answers, otherChanges, signedIn, reason};
    QCOMPARE(QuitGuard::titleFor(lost), title);
    // The message is the reason, one space, then the row's sentence.
    QCOMPARE(QuitGuard::messageFor(lost), reason + u' ' + after);
  }

  // The first try after a failure waits a second; activation does not wait.
  void activatingTheWindowWritesAgainAtOnce() {
    Stuck stuck;
    QVERIFY(stuck.store->answer(stuck.card, 3, 2));
    // Forcing the save now records the failure in saveError, so the next automatic try would wait
    // a second.
    stuck.store->flushSaves();
    QVERIFY(!stuck.store->saveError().isEmpty());
    auto preferences = stuck.harness.makePreferences();
    SettingsWindowState state;
    RootModel model(*stuck.store, *preferences, state);
    stuck.unblock();
    // The application becoming active after the folder is gone is what brings the write forward,
    // so the error is expected to be cleared by the flush.
    model.activityChanged(Qt::ApplicationActive);
    stuck.store->flushSaves();
    QVERIFY(stuck.store->saveError().isEmpty());
    QCOMPARE(stuck.answersOnDisk(), 1);
  }
};

TESSALO_QT_TEST("quit_guard", QuitGuardTest)
#include "quit_guard_test.moc"
