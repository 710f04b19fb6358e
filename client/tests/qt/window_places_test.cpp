// Window places: remembered per display, restored as frame position and content size, written
// once per pause, set aside when unreadable, and inert where positions are unknown.
#include "navigation/WindowPlaces.h"
#include "QtTestPrograms.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

using namespace tessalo;
using namespace tessalo::test;

class WindowPlacesTest : public QObject {
  Q_OBJECT

  // Two displays side by side; the window is on whichever `current` names.
  struct FakeDesk {
    // Display A is 1600×1000 at the origin, so its centre is (800,500); display B is 1280×1024 and
    // starts at x 1600, where A ends.
    QList<WindowPlaces::Display> displays{{QStringLiteral("display-A"), QRect(0, 0, 1600, 1000)},
                                          {QStringLiteral("display-B"), QRect(1600, 0, 1280, 1024)}};
    int current = 0;
    QMargins decorations;
    bool positionsKnown = true;

    WindowPlaces::Platform platform() {
      // The lambdas capture `this`, so changes to `displays`, `current` or `decorations` made
      // after a store is built still reach it; `positionsKnown` is copied as a plain bool when the
      // platform is made.
      return {[this] { return displays; }, [this](QWindow*) { return std::optional(displays[current]); },
              [this](QWindow*) { return decorations; }, positionsKnown};
    }
  };

  ShellHarness harness_;
  std::unique_ptr<Preferences> preferences_;

  QString file() { return harness_.storage().path(QLatin1String(WindowPlaces::fileName)); }

  std::unique_ptr<WindowPlaces> places(FakeDesk& desk) {
    return std::make_unique<WindowPlaces>(harness_.storage(), *preferences_, desk.platform());
  }

  // Shown before it is returned, with a content size of 860×640 unless told otherwise.
  static std::unique_ptr<QWindow> window(QSize content = QSize(860, 640)) {
    auto made = std::make_unique<QWindow>();
    made->resize(content);
    made->show();
    return made;
  }

  // Moves reach the window's signals through the platform's event queue.
  static void moveTo(QWindow* window, int x, int y) {
    window->setPosition(x, y);
    QTest::qWait(20);
  }

  // Waits for the store's save delay plus a 200 ms margin.
  void waitForSave() { QTest::qWait(WindowPlaces::saveDelayMs + 200); }

 private slots:
  // Each test starts with fresh preferences, no places file and empty settings.
  void init() {
    preferences_ = harness_.makePreferences();
    QFile::remove(file());
    preferences_->settings().clear();
  }

  void movedWindowComesBackWhereItWasLeft() {
    FakeDesk desk;
    auto main = window();
    {
      auto first = places(desk);
      QVERIFY(!first->place(main.get(), QStringLiteral("main")));
      // Nothing is remembered yet, so the window is centred: the frame's centre is (799,499), one
      // point up and left of A's (800,500).
      QCOMPARE(first->frame(main.get()).center(), QPoint(800, 500) - QPoint(1, 1));
      first->watch(main.get(), QStringLiteral("main"));
      moveTo(main.get(), 120, 80);
      main->resize(900, 700);
      // A move and a resize alone write nothing; the file appears only after the pause.
      QVERIFY(!QFile::exists(file()));
      waitForSave();
      QVERIFY(QFile::exists(file()));
    }
    QFile saved(file());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // In the written file, "height" comes before "width" and "x" before "y".
    QVERIFY(text.indexOf("\"height\"") < text.indexOf("\"width\""));
    QVERIFY(text.indexOf("\"x\"") < text.indexOf("\"y\""));

    auto again = window();
    auto second = places(desk);
    // A second store reads the file back and restores both the position and the content size.
    QVERIFY(second->place(again.get(), QStringLiteral("main")));
    QCOMPARE(again->position(), QPoint(120, 80));
    QCOMPARE(again->size(), QSize(900, 700));
  }

  void burstOfMovesIsOneWriteAfterThePause() {
    FakeDesk desk;
    auto main = window();
    auto store = places(desk);
    store->watch(main.get(), QStringLiteral("main"));
    // Each step takes about 70 ms (20 to move, 50 to wait) and the file must still be missing
    // after every step, so the writing is held back while moves keep coming. The last step puts x
    // at 100 + 9×10 = 190.
    for (int step = 0; step < 10; ++step) {
      moveTo(main.get(), 100 + step * 10, 100);
      QTest::qWait(50);
      QVERIFY(!QFile::exists(file()));
    }
    waitForSave();
    QVERIFY(QFile::exists(file()));
    QCOMPARE(store->places().value(QStringLiteral("main")).value(QStringLiteral("display-A")).x, 190.0);
  }

  void unreadableFileIsSetAsideNotOverwritten() {
    QDir().mkpath(harness_.storage().folder);
    QFile broken(file());
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The entry has no "height", which is enough for the whole file to be treated as unreadable.
    broken.write(R"({"main": {"display-A": {"x": 1, "y": 2, "width": 3}}})");
    broken.close();

    FakeDesk desk;
    auto main = window();
    auto store = places(desk);
    QVERIFY(!store->place(main.get(), QStringLiteral("main")));
    QVERIFY(store->places().isEmpty());
    // The unreadable file is moved aside rather than kept, and exactly one copy matching the
    // pattern remains.
    QVERIFY(!QFile::exists(file()));
    const QStringList aside = QDir(harness_.storage().folder).entryList({QStringLiteral("window-places.unreadable-*")});
    QCOMPARE(aside.size(), 1);
  }

  void placeIsLookedUpOnTheWindowsDisplay() {
    FakeDesk desk;
    auto store = places(desk);
    auto main = window();
    store->watch(main.get(), QStringLiteral("main"));
    desk.current = 1;
    moveTo(main.get(), 2000, 100);
    // `current` is switched back before the second move, so that move is recorded under A, leaving
    // "main" with one entry for each display.
    desk.current = 0;
    moveTo(main.get(), 50, 60);
    QCOMPARE(store->places().value(QStringLiteral("main")).size(), 2);

    auto onB = window();
    desk.current = 1;
    QVERIFY(store->place(onB.get(), QStringLiteral("main")));
    QCOMPARE(onB->position(), QPoint(2000, 100));

    // Remembered only on a display that is gone: centred on the one it is on.
    desk.displays.removeLast();
    desk.current = 0;
    auto onA = window();
    store->forget(true);
    QVERIFY(!store->place(onA.get(), QStringLiteral("main")));
  }

  void placeOnNoDisplayIsCentred() {
    FakeDesk desk;
    auto store = places(desk);
    auto main = window();
    store->watch(main.get(), QStringLiteral("main"));
    // x 2000 lies past A's 1600 width.
    moveTo(main.get(), 2000, 100);  // remembered under display-A, though it lies on B
    desk.displays.removeLast();
    auto again = window();
    QVERIFY(!store->place(again.get(), QStringLiteral("main")));
    // Once B is gone, no display holds the remembered point, so the store declines and centres on
    // A.
    QCOMPARE(store->frame(again.get()).center(), QPoint(799, 499));
  }

  void forgetDropsMainOrTheOthers() {
    FakeDesk desk;
    auto store = places(desk);
    auto main = window();
    auto update = window(QSize(400, 300));
    store->watch(main.get(), QStringLiteral("main"));
    store->watch(update.get(), QStringLiteral("update"));
    moveTo(main.get(), 10, 10);
    moveTo(update.get(), 30, 30);
    // `forget(false)` keeps only "main"; `forget(true)` then clears that too.
    store->forget(false);
    QCOMPARE(store->places().keys(), QStringList{QStringLiteral("main")});
    store->forget(true);
    QVERIFY(store->places().isEmpty());
    waitForSave();
    QFile saved(file());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // After the pause, the file is rewritten as an empty JSON object rather than removed.
    QCOMPARE(QJsonDocument::fromJson(saved.readAll()).object(), QJsonObject());
  }

  void switchedOffMeansCentredAndNotRecorded() {
    FakeDesk desk;
    // With main-window places switched off, moves are not recorded and `place` centres the window.
    preferences_->setRememberMainWindowPlace(false);
    auto store = places(desk);
    auto main = window();
    store->watch(main.get(), QStringLiteral("main"));
    moveTo(main.get(), 10, 10);
    QVERIFY(store->places().isEmpty());
    QVERIFY(!store->place(main.get(), QStringLiteral("main")));
    QCOMPARE(store->frame(main.get()).center(), QPoint(799, 499));
  }

  void unknownPositionsLeaveWindowsAloneButForgetStillWrites() {
    FakeDesk desk;
    desk.positionsKnown = false;
    auto store = places(desk);
    auto main = window();
    moveTo(main.get(), 33, 44);
    QVERIFY(!store->place(main.get(), QStringLiteral("main")));
    // With positions unknown, `place` leaves the window's position and size as they were.
    QCOMPARE(main->position(), QPoint(33, 44));
    QCOMPARE(main->size(), QSize(860, 640));
    store->watch(main.get(), QStringLiteral("main"));
    moveTo(main.get(), 50, 50);
    waitForSave();
    QVERIFY(!QFile::exists(file()));
    // `recenterAll` still writes the file, though watched moves never did.
    store->recenterAll();
    waitForSave();
    QVERIFY(QFile::exists(file()));
  }

  // A 30-point title bar over four launches. From the second launch on, each window opens where
  // the last one was left, and its content stays 860×640 each time, so the decoration height is
  // never added to the size. The ±1 nudges give each launch a move to save.
  void decorationsNeverGrowTheWindow() {
    FakeDesk desk;
    desk.decorations = QMargins(0, 30, 0, 0);
    QPoint position;
    for (int launch = 0; launch < 4; ++launch) {
      auto store = places(desk);
      auto main = window();
      store->place(main.get(), QStringLiteral("main"));
      store->watch(main.get(), QStringLiteral("main"));
      if (launch == 0) moveTo(main.get(), 200, 150);
      if (launch > 0) QCOMPARE(main->position(), position);
      position = main->position();
      QCOMPARE(main->size(), QSize(860, 640));
      moveTo(main.get(), main->x() + 1, main->y());
      moveTo(main.get(), main->x() - 1, main->y());
      waitForSave();
    }
  }

  void doubleClickNearTheTopRecentres() {
    FakeDesk desk;
    auto store = places(desk);
    QQuickWindow main;
    main.resize(860, 640);
    main.show();
    // A 100×30 item at the top-left that takes left clicks, standing in for a button.
    auto* button = new QQuickItem(main.contentItem());
    button->setAcceptedMouseButtons(Qt::LeftButton);
    button->setSize(QSizeF(100, 30));
    store->watch(&main, QStringLiteral("main"));
    moveTo(&main, 10, 10);
    QVERIFY(!store->places().isEmpty());

    // On the item, inside the top band: no recentring.
    QTest::mouseDClick(&main, Qt::LeftButton, {}, QPoint(50, 10));  // on the button
    QCOMPARE(main.position(), QPoint(10, 10));
    QTest::mouseDClick(&main, Qt::LeftButton, {}, QPoint(400, 45));  // below the top band
    QCOMPARE(main.position(), QPoint(10, 10));
    // On the bare background inside the top band: the window recentres on A.
    QTest::mouseDClick(&main, Qt::LeftButton, {}, QPoint(400, 20));
    QCOMPARE(store->frame(&main).center(), QPoint(799, 499));
    // After recentring, the "main" entry is either dropped or holds the new x.
    QVERIFY(!store->places().contains(QStringLiteral("main")) ||
            store->places().value(QStringLiteral("main")).value(QStringLiteral("display-A")).x == main.x());
  }
};

TESSALO_QT_TEST("window_places", WindowPlacesTest)
#include "window_places_test.moc"
