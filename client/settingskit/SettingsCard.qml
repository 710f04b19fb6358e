import QtQuick
import QtQuick.Layouts
import Tessalo

// A titled card of settings rows: an accent heading, the rows in a rounded box, an optional note
// below. Rows bring their own padding; the card adds none.
ColumnLayout {
    id: card

    property string title
    property string note
    default property alias rows: box.data

    spacing: 8
    Layout.fillWidth: true

    Text {
        Layout.leftMargin: 2
        text: card.title
        font: Theme.sans(13, Font.DemiBold)
        color: Theme.moss
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        Layout.fillWidth: true
        implicitWidth: box.implicitWidth
        implicitHeight: box.implicitHeight
        radius: 10
        color: Theme.card
        border.width: 1
        border.color: Theme.hair

        ColumnLayout {
            id: box
            width: parent.width
            spacing: 0
        }
    }

    Detail {
        visible: card.note.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        text: card.note
    }
}
