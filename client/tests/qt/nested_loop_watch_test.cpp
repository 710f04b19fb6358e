// The start-up watch for event loops where none may run, inside the application object the
// program uses, so that the events being handled are seen as they are there.
#include "app/NestedLoopWatch.h"
#include "QtTestPrograms.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tessalo;

class NestedLoopWatchTest : public QObject {
  Q_OBJECT

  enum class Inside { nothing, localLoop, processEvents, waitingProcessEvents, twoLoops };

  // Runs a local QEventLoop inside the current handler until a timer quits it after ms
  // milliseconds.
  static void localLoop(int ms) {
    QEventLoop local;
    QTimer::singleShot(ms, &local, &QEventLoop::quit);
    local.exec();
  }

  // Runs the application's own loop for a moment; its first work is a handler doing `inside`.
  static void runMainLoopWith(Inside inside) {
    QEventLoop main;
    // With a delay of 0, this lambda is the main loop's first handler, so any loop it starts is
    // nested inside it.
    QTimer::singleShot(0, &main, [&main, inside] {
      switch (inside) {
        case Inside::nothing: break;
        case Inside::localLoop: localLoop(20); break;
        case Inside::processEvents: QCoreApplication::processEvents(); break;
        case Inside::waitingProcessEvents:
          // Without this pending timer, the processEvents call below could wait with nothing due
          // to wake it.
          QTimer::singleShot(10, [] {});
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
          break;
        case Inside::twoLoops:
          localLoop(10);
          // The second loop runs in a later, separate handler, so the watch sees two nestings
          // rather than one.
          QTimer::singleShot(0, [] { localLoop(10); });
          break;
      }
      // Quitting is queued only after the handler's own work is done. The 40 ms allows the queued
      // 10 ms loop of the twoLoops case to finish first.
      QTimer::singleShot(40, &main, &QEventLoop::quit);
    });
    main.exec();
  }

 private slots:
  void loopsInsideAHandlerAreFoundOnceEach_data() {
    QTest::addColumn<Inside>("inside");
    QTest::addColumn<int>("found");
    QTest::newRow("nothing but the main loop") << Inside::nothing << 0;
    QTest::newRow("a local QEventLoop") << Inside::localLoop << 1;
    QTest::newRow("processEvents") << Inside::processEvents << 1;
    QTest::newRow("processEvents that waits") << Inside::waitingProcessEvents << 1;
    QTest::newRow("two loops in two handlers") << Inside::twoLoops << 2;
  }
  // Every nesting found must also emit nested once, and the first description must name the event
  // being handled when it was found.
  void loopsInsideAHandlerAreFoundOnceEach() {
    QFETCH(Inside, inside);
    QFETCH(int, found);
    NestedLoopWatch watch;
    QSignalSpy nested(&watch, &NestedLoopWatch::nested);
    // The watch is told the main loop begins before runMainLoopWith starts it, so only loops
    // inside that loop's handlers count as nested.
    watch.mainLoopStarting();
    runMainLoopWith(inside);
    QCOMPARE(watch.found(), found);
    QCOMPARE(nested.count(), found);
    if (found > 0) {
      QVERIFY2(watch.first().startsWith(QStringLiteral("while handling a ")), qPrintable(watch.first()));
    } else {
      QVERIFY(watch.first().isEmpty());
    }
  }

  // Work done before the application's own loop may not wait on events either.
  void aLoopBeforeTheMainLoopIsFound() {
    NestedLoopWatch watch;
    // Posting a timer gives the processEvents calls below something to deliver.
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Two processEvents calls made before mainLoopStarting are expected to count as one finding.
    QCOMPARE(watch.found(), 1);
    QCOMPARE(watch.first(), QStringLiteral("before the application's own loop"));
    watch.mainLoopStarting();
    runMainLoopWith(Inside::nothing);
    // The main loop after it adds nothing, so the count stays at the 1 found before.
    QCOMPARE(watch.found(), 1);
  }

  void nothingIsFoundOnceStopped() {
    NestedLoopWatch watch;
    watch.mainLoopStarting();
    // After stop, watching() is false and even the local loop in the handler goes uncounted.
    watch.stop();
    runMainLoopWith(Inside::localLoop);
    QCOMPARE(watch.found(), 0);
    QVERIFY(!watch.watching());
  }

  void theHandledEventIsNamedOnlyWhileItIsHandled() {
    QCOMPARE(WatchedApplication::handling(), 0);
    QVERIFY(WatchedApplication::handled().isEmpty());
    QString inside;
    int depth = 0;
    QObject receiver;
    // A queued invocation arrives as a MetaCall event for a plain QObject. While the lambda runs,
    // the handling depth is 1 and the event is named.
    QMetaObject::invokeMethod(
        &receiver,
        [&] {
          depth = WatchedApplication::handling();
          inside = WatchedApplication::handled();
        },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(depth, 1);
    // Once processEvents returns, the depth is back to 0.
    QCOMPARE(inside, QStringLiteral("a MetaCall event for QObject"));
    QCOMPARE(WatchedApplication::handling(), 0);
  }
};

namespace {
// The WatchedApplication is created here, before the tests run, so every event in them passes
// through it. argc is passed by reference, as the Qt application constructor requires.
int runNestedLoopWatch(int& argc, char** argv) {
  WatchedApplication application(argc, argv);
  NestedLoopWatchTest test;
  return QTest::qExec(&test, argc, argv);
}
}  // namespace
TESSALO_QT_TEST_RUN("nested_loop_watch", runNestedLoopWatch)

#include "nested_loop_watch_test.moc"
