import QtQuick
import QtQuick.Layouts
import Tessalo

// The illustration a card may carry from Lark Spell: its link line, its caption and the link to
// the site.
ColumnLayout {
    id: record

    property string header
    property string caption
    readonly property string site: "https://larkspell.com"

    spacing: 4

    Text {
        Layout.alignment: Qt.AlignHCenter
        visible: record.header.length > 0
        text: record.header
        textFormat: Text.PlainText
        font: Theme.tracked(Theme.sans(12, Font.DemiBold), 0.7)
        color: Theme.ink2
    }
    CardFaceText {
        Layout.fillWidth: true
        markedText: record.caption
        size: 17
        horizontalAlignment: Text.AlignHCenter
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: "Lark Spell"
        font: Theme.sans(12)
        color: Theme.ink2
        Accessible.role: Accessible.Link
        Accessible.name: text
        MouseArea {
            id: linkArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: Qt.openUrlExternally(record.site)
        }
    }
}
