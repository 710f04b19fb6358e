import QtQuick
import QtQuick.Layouts
import Tessalo

// The delete button of a changed card and why deleting keeps its reviews.
ColumnLayout {
    id: row

    required property CardEditorModel editor
    property alias text: button.text

    spacing: 8

    BoxButton {
        id: button
        objectName: "walk.deleteCard"
        kind: "danger"
        enabled: row.editor.canDelete
        onClicked: row.editor.confirmingDelete = true
    }
    Text {
        Layout.fillWidth: true
        text: "The reviews stay. The log is append-only, and rewriting what already happened is how two devices start disagreeing."
        wrapMode: Text.Wrap
        font: Theme.sans(13)
        color: Theme.muted
    }
}
