// Sheets and alerts as windows: modal to the window that opens them, sized to their content;
// Escape and the window's close button reject; buttons act by their role.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "QtTestPrograms.h"

namespace {

const QByteArray scene = R"(
import QtQuick
import Tessalo
Window {
    id: main
    x: 370
    y: 180
    width: 500
    height: 400
    visible: true
    property int cancelled: 0
    property int deleted: 0
    property int kept: 0
    property int rejections: 0
    property int acceptances: 0
    property alias alert: alert
    property alias sheet: sheet
    property alias confirm: confirm
    property alias late: late
    Alert {
        id: alert
        title: "Delete this deck?"
        message: "Its cards are deleted too."
        onRejected: main.rejections++
        AlertButton { text: "Cancel"; role: "cancel"; onTriggered: main.cancelled++ }
        AlertButton { text: "Delete"; role: "destructive"; onTriggered: main.deleted++ }
        AlertButton { text: "Keep"; onTriggered: main.kept++ }
    }
    Alert {
        id: confirm
        title: "Delete Latin?"
        AlertButton { text: "Keep It"; role: "cancel"; onTriggered: main.kept++ }
        AlertButton { text: "Delete"; role: "destructive"; onTriggered: main.deleted++ }
    }
    Sheet {
        id: sheet
        onAccepted: main.acceptances++
        onRejected: main.rejections++
        Rectangle { implicitWidth: 320; implicitHeight: 180 }
    }
    // Content that only exists while the sheet shows, as a form a sheet loads.
    Sheet {
        id: late
        Loader {
            active: late.visible
            sourceComponent: Rectangle { implicitWidth: 460; implicitHeight: 284 }
        }
    }
}
)";

}  // namespace

// Each test gets a new engine and scene from init(), so every counter starts at zero.
class SheetTest : public QObject {
  Q_OBJECT

  QQmlEngine* engine = nullptr;
  QQuickWindow* main = nullptr;

  // The names passed here are the scene's alias properties on main.
  QQuickWindow* child(const char* name) {
    return qvariant_cast<QQuickWindow*>(main->property(name));
  }

  // Searches the tree depth-first and returns the first item that inherits QQuickAbstractButton
  // and carries that text, or null if there is none.
  static QObject* buttonLabelled(QQuickItem* item, const QString& text) {
    if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)
      return item;
    for (QQuickItem* child : item->childItems()) {
      if (QObject* found = buttonLabelled(child, text)) return found;
    }
    return nullptr;
  }
  // Searches only the given window's own item tree, starting from its content item.
  static QObject* buttonLabelled(QQuickWindow* window, const QString& text) {
    return buttonLabelled(window->contentItem(), text);
  }

 private slots:
  // Fixes the style so the tests do not depend on the platform's default style.
  void initTestCase() { QQuickStyle::setStyle(u"Basic"_qs); }

  void init() {
    engine = new QQmlEngine;
    // Makes `import Tessalo` in the scene resolve from the resource root.
    engine->addImportPath(u"qrc:/"_qs);
    QQmlComponent component(engine);
    component.setData(scene, QUrl::fromLocalFile(u"scene.qml"_qs));
    QObject* root = component.create();
    // create() returns null when the scene fails to load, and the component's errors then explain
    // why.
    QVERIFY2(root, qPrintable(component.errorString()));
    main = qobject_cast<QQuickWindow*>(root);
    QVERIFY(QTest::qWaitForWindowExposed(main));
  }

  void cleanup() {
    // main came from the engine's component, so it is deleted before the engine.
    delete main;
    delete engine;
  }

  // Opening the sheet is expected to make it a dialog window that is window-modal to main, with a
  // size equal to its content's implicit size of 320 by 180 and no margin added.
  void sheetIsAModalDialogOfItsWindowSizedToItsContent() {
    QQuickWindow* sheet = child("sheet");
    QVERIFY(QMetaObject::invokeMethod(sheet, "open"));
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->transientParent(), main);
    QCOMPARE(sheet->modality(), Qt::WindowModal);
    QVERIFY(sheet->flags().testFlag(Qt::Dialog));
    QCOMPARE(sheet->size(), QSize(320, 180));
  }

  // The late sheet's content exists only while the sheet is visible, so its size is polled with
  // QTRY until it reaches 460 by 284, and only then is the position checked.
  void sheetSitsOverTheMiddleOfItsWindowAtItsFinalSize() {
    QQuickWindow* sheet = child("late");
    QVERIFY(QMetaObject::invokeMethod(sheet, "open"));
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTRY_COMPARE(sheet->size(), QSize(460, 284));
    // The sheet is centred across main: 370 + (500 - 460) / 2 = 390.
    QCOMPARE(sheet->x(), main->x() + (main->width() - 460) / 2);
    // Vertically it sits a third of the way down the leftover height: 180 + (400 - 284) / 3 = 180
    // + 38 = 218 with integer division, and a one-pixel tolerance absorbs rounding.
    QVERIFY(qAbs(sheet->y() - (main->y() + (main->height() - 284) / 3)) <= 1);
  }

  // Escape rejects later, which is why it is polled with QTRY. close() is counted as soon as it
  // returns. accept() adds an acceptance and must not also add a rejection.
  void escapeOrClosingRejects() {
    QQuickWindow* sheet = child("sheet");
    QVERIFY(QMetaObject::invokeMethod(sheet, "open"));
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_VERIFY(!sheet->isVisible());
    QCOMPARE(main->property("rejections").toInt(), 1);
    QVERIFY(QMetaObject::invokeMethod(sheet, "open"));
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    sheet->close();
    QCOMPARE(main->property("rejections").toInt(), 2);
    QVERIFY(QMetaObject::invokeMethod(sheet, "open"));
    // The sheet is accepted without waiting for it to be exposed, and the acceptance still counts
    // at once.
    QVERIFY(QMetaObject::invokeMethod(sheet, "accept"));
    QCOMPARE(main->property("acceptances").toInt(), 1);
    QCOMPARE(main->property("rejections").toInt(), 2);
  }

  // A button's role sets its kind: destructive gives danger, cancel gives secondary and no role
  // gives primary. Escape presses the cancel button, Return presses the primary button and a click
  // presses the button under it.
  void alertButtonsActByRole() {
    QQuickWindow* alert = child("alert");
    QVERIFY(QMetaObject::invokeMethod(alert, "open"));
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    QCOMPARE(alert->title(), u"Delete this deck?"_qs);
    QObject* remove = buttonLabelled(alert, u"Delete"_qs);
    QVERIFY(remove);
    QCOMPARE(remove->property("kind").toString(), u"danger"_qs);
    QCOMPARE(buttonLabelled(alert, u"Cancel"_qs)->property("kind").toString(), u"secondary"_qs);
    QCOMPARE(buttonLabelled(alert, u"Keep"_qs)->property("kind").toString(), u"primary"_qs);

    QTest::keyClick(alert, Qt::Key_Escape);
    QTRY_VERIFY(!alert->isVisible());
    QCOMPARE(main->property("cancelled").toInt(), 1);
    QCOMPARE(main->property("deleted").toInt(), 0);

    QVERIFY(QMetaObject::invokeMethod(alert, "open"));
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    QTest::keyClick(alert, Qt::Key_Return);
    QTRY_VERIFY(!alert->isVisible());
    QCOMPARE(main->property("kept").toInt(), 1);
    QCOMPARE(main->property("cancelled").toInt(), 1);

    QVERIFY(QMetaObject::invokeMethod(alert, "open"));
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    auto* removeItem = qobject_cast<QQuickItem*>(remove);
    // mapToScene gives the button's centre in the window's scene coordinates, and mouseClick on
    // the window uses these coordinates.
    const QPointF centre = removeItem->mapToScene(QPointF(removeItem->width() / 2, removeItem->height() / 2));
    QTest::mouseClick(alert, Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(!alert->isVisible());
    QCOMPARE(main->property("deleted").toInt(), 1);
    QCOMPARE(main->property("cancelled").toInt(), 1);
  }

  // confirm has no primary button, so it opens with focus on its cancel button "Keep It". Return
  // then presses whichever button holds focus, and Tab moves focus on to "Delete".
  void destructiveAlertOpensOnCancelAndReturnPressesTheFocusedButton() {
    QQuickWindow* confirm = child("confirm");
    auto openFocused = [&](const QString& label) {
      QVERIFY(QMetaObject::invokeMethod(confirm, "open"));
      QVERIFY(QTest::qWaitForWindowActive(confirm));
      // The test passes once the window's active focus item is the button found by that label, so
      // focus may settle after the window becomes active.
      QTRY_COMPARE(confirm->activeFocusItem(), qobject_cast<QQuickItem*>(buttonLabelled(confirm, label)));
    };
    openFocused(u"Keep It"_qs);
    QTest::keyClick(confirm, Qt::Key_Return);
    QTRY_VERIFY(!confirm->isVisible());
    QCOMPARE(main->property("kept").toInt(), 1);

    openFocused(u"Keep It"_qs);
    QTest::keyClick(confirm, Qt::Key_Escape);
    QTRY_VERIFY(!confirm->isVisible());
    QCOMPARE(main->property("kept").toInt(), 2);
    QCOMPARE(main->property("deleted").toInt(), 0);

    openFocused(u"Keep It"_qs);
    QTest::keyClick(confirm, Qt::Key_Tab);
    QTRY_COMPARE(confirm->activeFocusItem(), qobject_cast<QQuickItem*>(buttonLabelled(confirm, u"Delete"_qs)));
    // Enter on the keypad presses the focused button just as Return does.
    QTest::keyClick(confirm, Qt::Key_Enter);
    QTRY_VERIFY(!confirm->isVisible());
    QCOMPARE(main->property("deleted").toInt(), 1);
    QCOMPARE(main->property("kept").toInt(), 2);
  }
};

TESSALO_QT_TEST("sheet", SheetTest)
#include "sheet_test.moc"
