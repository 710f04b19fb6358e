import QtQuick
import QtTest
import Tessalo

// The picture-box canvas inside a scrolling form, driven by real mouse events: a drag draws a
// box and never scrolls the form, each gesture commits once, and small boxes show no number.
Item {
    id: root
    width: 400
    height: 300

    OcclusionEditorModel {
        id: editor
    }

    Flickable {
        id: form
        anchors.fill: parent
        contentHeight: 900

        OcclusionCanvas {
            id: canvas
            width: 400
            height: 300
            editor: editor
        }
    }

    TestCase {
        name: "OcclusionCanvas"
        when: windowShown

        function init() {
            while (editor.canUndo)
                editor.undo()
            editor.resetHistory()
            form.contentY = 0
        }

        function dragOn(fromX, fromY, toX, toY) {
            mousePress(canvas, fromX, fromY)
            for (let step = 1; step <= 10; ++step)
                mouseMove(canvas, fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10)
            mouseRelease(canvas, toX, toY)
        }

        function test_aDrawingDragNeverScrollsTheForm() {
            dragOn(100, 250, 200, 20)
            compare(form.contentY, 0)
            compare(editor.boxCount, 1)
            compare(editor.selection, 0)
        }

        function test_eachGestureCommitsOnce() {
            dragOn(20, 20, 120, 120)
            dragOn(60, 60, 200, 150)  // moves the box just drawn
            compare(editor.boxCount, 1)
            editor.undo()
            compare(editor.boxCount, 1)
            verify(editor.canUndo)
            editor.undo()
            compare(editor.boxCount, 0)
            verify(!editor.canUndo)
        }

        function test_noNumberOnABoxUnder22By18() {
            dragOn(10, 10, 31, 40)    // 21 wide
            dragOn(100, 10, 140, 27)  // 17 high
            dragOn(200, 100, 222, 118)  // 22 by 18
            compare(editor.boxCount, 3)
            compare(canvas.numbers(), ["", "", "3"])
        }
    }
}
