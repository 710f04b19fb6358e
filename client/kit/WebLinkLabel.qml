import QtQuick
import Tessalo

// The label of a link to the service's site: the title, underlined softly, and an arrow.
Row {
    id: link

    property string title
    property real size: 15

    spacing: 4
    Accessible.role: Accessible.Link
    Accessible.name: title

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: link.title
        font: Theme.sans(link.size, Font.Medium)
        color: Theme.ink
        textFormat: Text.PlainText
        maximumLineCount: 1

        // Qt draws an underline in the text's own colour; this one is softer.
        Rectangle {
            x: 0
            y: label.baselineOffset + 2
            width: label.implicitWidth
            height: 1
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.4)
        }
    }

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: "arrow.up.right"
        color: Theme.ink
        size: Math.round(link.size * 0.72 * 1.3)
    }
}
