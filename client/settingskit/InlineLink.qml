import QtQuick
import QtQuick.Templates as T
import Tessalo

// One word of a link inside a sentence: underlined, opening its address through SettingsLinks.
T.AbstractButton {
    id: link

    property url url
    property real size: 12.5

    padding: 0
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Link
    Accessible.name: text

    onClicked: SettingsLinks.open(url)

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: Text {
        id: label
        text: link.text
        font: Theme.sans(link.size)
        color: Theme.ink
        textFormat: Text.PlainText

        Rectangle {
            x: 0
            y: label.baselineOffset + 1.5
            width: label.implicitWidth
            height: 1
            color: CardBox.outline
        }
    }
}
