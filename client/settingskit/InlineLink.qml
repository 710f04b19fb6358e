import QtQuick
import QtQuick.Templates as T
import Tessalo

// One word of a link inside a sentence: underlined, opening its address through SettingsLinks. The
// link's first word is its Tab stop; while it has the focus, every word of the link is ringed.
T.AbstractButton {
    id: link

    property url url
    property real size: 12.5
    // The first word of its link.
    property bool lead: true
    // Its link has the keyboard focus.
    property bool ringed: activeFocus

    padding: 0
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    focusPolicy: lead ? Qt.TabFocus : Qt.NoFocus
    Accessible.role: Accessible.Link
    Accessible.name: text

    onClicked: SettingsLinks.open(url)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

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

    // Drawn a little inside the word: the words beside it are only a space away.
    Item {
        id: ringShape
        readonly property real radius: 2
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        FocusRing {
            target: ringShape
            shown: link.ringed
        }
    }
}
