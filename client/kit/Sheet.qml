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

    function open() {
        // Over the middle of its window, a third of the way down, where no window manager places it.
        if (transientParent) {
            x = transientParent.x + (transientParent.width - width) / 2
            y = transientParent.y + Math.max(0, (transientParent.height - height) / 3)
        }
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
