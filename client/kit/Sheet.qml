import QtQuick
import QtQuick.Templates as T
import QtQuick.Window
import Tessalo

// A window-modal dialog over the window that opens it, sized to its content, on the desk colour.
// Escape, or closing the window, rejects it.
Window {
    id: sheet

    default property alias content: body.contentData
    readonly property alias body: body
    property bool accepting: false

    signal accepted()
    signal rejected()

    // Where place() last put the sheet: until something else moves it, it follows its size.
    property point placedAt: Qt.point(NaN, NaN)

    // Over the middle of its window, a third of the way down, where no window manager places it.
    function place() {
        if (!transientParent) return
        x = transientParent.x + (transientParent.width - width) / 2
        y = transientParent.y + Math.max(0, (transientParent.height - height) / 3)
        placedAt = Qt.point(x, y)
    }
    // Content made when the sheet shows only then gives the sheet its size.
    function follow() {
        if (visible && x === placedAt.x && y === placedAt.y) place()
    }
    function open() {
        place()
        visible = true
        requestActivate()
    }
    function accept() {
        accepting = true
        close()
        accepting = false
        accepted()
    }
    function reject() {
        accepting = true
        close()
        accepting = false
        rejected()
    }

    flags: Qt.Dialog
    modality: Qt.WindowModal
    color: Theme.desk
    width: body.implicitWidth
    height: body.implicitHeight
    minimumWidth: body.implicitWidth
    minimumHeight: body.implicitHeight
    onClosing: if (!accepting) rejected()
    onWidthChanged: follow()
    onHeightChanged: follow()

    Shortcut {
        sequences: [StandardKey.Cancel]
        context: Qt.WindowShortcut
        onActivated: sheet.reject()
    }

    T.Pane {
        id: body
        anchors.fill: parent
        padding: 0
        implicitWidth: contentWidth
        implicitHeight: contentHeight
    }
}
