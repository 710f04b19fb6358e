// Focus rings show only while the keyboard is in use: a key that moves or uses the focus turns the
// state on, a mouse press turns it off, and the focus stays where it was either way.
#include "kit/KeyboardUse.h"
#include "QtTestPrograms.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace tessalo;

class KeyboardUseTest : public QObject {
  Q_OBJECT

  QQuickWindow window_;
  // Built in initTestCase under the window's content item, 50 by 30 at the top left and reachable
  // by Tab. Every row and test moves the active focus back to it.
  QQuickItem* control_ = nullptr;
  // A reference to the shared KeyboardUse object, so its state carries from one test to the next
  // unless init resets it.
  KeyboardUse& use_ = *KeyboardUse::shared();

 private slots:
  // Sets up the window once for all tests. The control is placed so that a point such as (150, 80)
  // in the 200 by 100 window lies outside it, and the window must be active before any key or
  // mouse event is sent to it.
  void initTestCase() {
    window_.resize(200, 100);
    control_ = new QQuickItem(window_.contentItem());
    control_->setSize(QSizeF(50, 30));
    control_->setActiveFocusOnTab(true);
    window_.show();
    window_.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window_));
  }

  // Runs before every test and every data row, so each one starts with the focus on the control
  // and the keyboard state off.
  void init() {
    control_->forceActiveFocus();
    use_.setActive(false);
  }

  // inUse is what KeyboardUse::active() should report after a single click of the key. onControl
  // false moves the active focus to the window's content item first.
  void keysThatMoveOrUseTheFocusTurnItOn_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("onControl");
    QTest::addColumn<bool>("inUse");
    const Qt::KeyboardModifiers none;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << true << true;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << true;
    // Tab still counts with nothing focused, while Down and Return in the rows below do not.
    QTest::newRow("Tab with the focus on nothing") << int(Qt::Key_Tab) << none << false << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << true << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << true << true;
    QTest::newRow("End") << int(Qt::Key_End) << none << true << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << true << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << true << true;
    QTest::newRow("Down with the focus on nothing") << int(Qt::Key_Down) << none << false << false;
    QTest::newRow("Return with the focus on nothing") << int(Qt::Key_Return) << none << false << false;
    // Keys that neither move nor use the focus, including a modifier pressed alone and a shortcut,
    // leave the state off.
    QTest::newRow("a letter") << int(Qt::Key_A) << none << true << false;
    QTest::newRow("a digit") << int(Qt::Key_3) << none << true << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << true << false;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << false;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << false;
  }

  void keysThatMoveOrUseTheFocusTurnItOn() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, onControl);
    QFETCH(bool, inUse);
    // Dropping the control's focus leaves the content item with the active focus; the comparison
    // checks that before the key is sent.
    if (!onControl) {
      control_->setFocus(false);
      QCOMPARE(window_.activeFocusItem(), window_.contentItem());
    }
    QTest::keyClick(&window_, Qt::Key(key), modifiers);
    QCOMPARE(use_.active(), inUse);
  }

  void aMousePressTurnsItOffAndLeavesTheFocus_data() {
    QTest::addColumn<QPoint>("at");
    // (10, 10) lies inside the 50 by 30 control; (150, 80) lies outside it on the bare window.
    QTest::newRow("on the focused control") << QPoint(10, 10);
    QTest::newRow("on nothing") << QPoint(150, 80);
  }

  void aMousePressTurnsItOffAndLeavesTheFocus() {
    QFETCH(QPoint, at);
    // Down turns the state on first, so the press below has something to turn off.
    QTest::keyClick(&window_, Qt::Key_Down);
    QVERIFY(use_.active());
    QTest::mousePress(&window_, Qt::LeftButton, {}, at);
    QVERIFY(!use_.active());
    QTest::mouseRelease(&window_, Qt::LeftButton, {}, at);
    // After the release, wherever it lands, the focus must still be on the control.
    QCOMPARE(window_.activeFocusItem(), control_);
    // The keyboard takes over again at the same control.
    QTest::keyClick(&window_, Qt::Key_Space);
    QVERIFY(use_.active());
  }

  // Down and Up turn the state on, and setActive(true) finds it already on, so all three together
  // give one signal. The two clicks give one more between them, because the second one finds the
  // state already off.
  void notifiesOnlyOnAChange() {
    QSignalSpy changed(&use_, &KeyboardUse::activeChanged);
    QTest::keyClick(&window_, Qt::Key_Down);
    QTest::keyClick(&window_, Qt::Key_Up);
    use_.setActive(true);
    QCOMPARE(changed.size(), 1);
    QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(150, 80));
    QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(150, 80));
    QCOMPARE(changed.size(), 2);
  }
};

TESSALO_QT_TEST("keyboard_use", KeyboardUseTest)
#include "keyboard_use_test.moc"
