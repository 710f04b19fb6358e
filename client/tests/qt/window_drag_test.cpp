// Dragging a window's background moves the window; a drag that starts on a control stays with
// the control, a short one moves nothing, and a list's background moves the window instead of
// scrolling. The update window moves the same way.
#include "QtTestPrograms.h"
#include "updates/UpdateSession.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace tessalo;

namespace {

// Layout the data rows depend on: the button covers (20,20)-(140,60), the page (200,20)-(400,80)
// and the list (0,100)-(400,300). The list's rows are only 200 wide, so x 300 is on the list's
// background, and (300,90) lies on the bare background between the page and the list.
const QByteArray scene = R"(
import QtQuick
import QtQuick.Controls
import Tessalo
Window {
    width: 400
    height: 300
    x: 100
    y: 100
    visible: true
    property alias clicks: button.clicks
    Rectangle { anchors.fill: parent; color: "white" }
    Button {
        id: button
        property int clicks: 0
        x: 20; y: 20; width: 120; height: 40
        text: "Press"
        onClicked: clicks++
    }
    ListView {
        objectName: "list"
        y: 100
        width: 400
        height: 200
        model: 100
        delegate: Rectangle { width: 200; height: 30; color: "gray" }
    }
    Page {
        objectName: "page"
        x: 200; y: 20; width: 200; height: 60
    }
    WindowDrag {}
}
)";

// Presses at `from`, moves once by `by` and releases there: what the window's origin became.
QPoint dragOnce(QQuickWindow* window, QPoint from, QPoint by) {
  // Window origin before the drag, taken as the baseline for both differences below.
  const QPoint before = window->position();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, from + by);
  // Released where the pointer is on the screen: under it, the window has moved.
  const QPoint moved = window->position() - before;
  // For example, if the window followed a (30,20) move, the release is sent at `from` in window
  // coordinates, which is the same screen point as the pointer.
  QTest::mouseRelease(window, Qt::LeftButton, {}, from + by - moved);
  return window->position() - before;
}

}  // namespace

class WindowDragTest : public QObject {
  Q_OBJECT

 private slots:
  // Sets the Basic Quick Controls style before any scene is made.
  void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

  void dragsFromTheBackgroundOnly_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("bare background") << QPoint(300, 90) << QPoint(30, 20) << QPoint(30, 20);
    QTest::newRow("a page") << QPoint(300, 50) << QPoint(-25, 10) << QPoint(-25, 10);
    QTest::newRow("a list's background") << QPoint(300, 200) << QPoint(10, -40) << QPoint(10, -40);
    QTest::newRow("a button") << QPoint(60, 40) << QPoint(30, 20) << QPoint();
    // A (2,1) move stays under the threshold the row name gives, so the window stays where it is.
    QTest::newRow("less than 3 points") << QPoint(300, 90) << QPoint(2, 1) << QPoint();
  }

  void dragsFromTheBackgroundOnly() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, by);
    QFETCH(QPoint, moved);
    QQmlEngine engine;
    // The "qrc:/" import path is what lets the scene's `import Tessalo` find the module.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(scene, QUrl::fromLocalFile(QStringLiteral("scene.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(dragOnce(window.get(), from, by), moved);
    auto* list = window->findChild<QQuickItem*>(QStringLiteral("list"));
    QVERIFY(list);
    // On every row, including the one that starts on the list, the list has not scrolled.
    QCOMPARE(list->property("contentY").toReal(), 0.0);
  }

  void aClickOnAButtonStaysAClick() {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(scene, QUrl::fromLocalFile(QStringLiteral("scene.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A one-point wiggle on the button moves nothing and still counts as one click.
    QCOMPARE(dragOnce(window.get(), QPoint(60, 40), QPoint(1, 1)), QPoint());
    QCOMPARE(window->property("clicks").toInt(), 1);
  }

  void theUpdateWindowMovesByItsBackground() {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The session, made for version 1.4, is handed to the window as its initial `session`
    // property.
    UpdateSession session(QStringLiteral("1.4"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tessalo/updates/UpdateWindow.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("session"), QVariant::fromValue(&session)}})));
    QVERIFY2(window, qPrintable(component.errorString()));
    window->setPosition(200, 150);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A press at (6,6), near the window's corner, moves the whole window by the full (40,30).
    QCOMPARE(dragOnce(window.get(), QPoint(6, 6), QPoint(40, 30)), QPoint(40, 30));
  }
};

TESSALO_QT_TEST("window_drag", WindowDragTest)
#include "window_drag_test.moc"
