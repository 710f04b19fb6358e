import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// One boxed notice: a titled label with a symbol, the body, and the buttons given as children.
Rectangle {
    id: box

    property string title
    property string icon
    property string body
    property bool selectable: false
    default property alias buttons: buttonRow.data

    implicitHeight: column.implicitHeight + 32
    radius: 10
    color: Theme.card
    border.width: 1
    border.color: Theme.hair

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            spacing: 8
            Icon { name: box.icon; size: 16 }
            Text {
                // Walks read a notice by its title: "walk.<notice's objectName>.title".
                objectName: box.objectName.length > 0 ? box.objectName + ".title" : ""
                text: box.title
                font: Theme.sans(15, Font.DemiBold)
                color: Theme.ink
            }
        }
        TextEdit {
            Layout.fillWidth: true
            text: box.body
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: box.selectable
            activeFocusOnPress: box.selectable
            wrapMode: TextEdit.Wrap
            font: Theme.sans(14)
            color: Theme.ink2
            selectionColor: Theme.mossSoft
            selectedTextColor: Theme.ink
        }
        // Side by side at one width while they fit, else one above the other.
        ButtonRow {
            id: buttonRow
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 10
        }
    }
}
