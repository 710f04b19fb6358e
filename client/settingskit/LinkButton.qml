import QtQuick
import QtQuick.Templates as T
import Tessalo

// An underlined link on one line. A web address shows an arrow and its address as the tooltip;
// any other (a settings link) its title. Opens through SettingsLinks.
T.AbstractButton {
    id: link

    property url url
    property real size: 13.5
    readonly property bool outbound: SettingsKit.outbound(url)
    readonly property real radius: 3

    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Link
    Accessible.name: text

    onClicked: SettingsLinks.open(url)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    T.ToolTip.visible: hover.hovered
    T.ToolTip.delay: 600
    T.ToolTip.text: outbound ? url.toString() : text

    contentItem: Row {
        spacing: 4

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: link.text
            font: Theme.sans(link.size, Font.Medium)
            color: Theme.ink
            textFormat: Text.PlainText
            maximumLineCount: 1

            Rectangle {
                x: 0
                y: label.baselineOffset + 2
                width: label.implicitWidth
                height: 1
                color: CardBox.outline
            }
        }

        Icon {
            objectName: "outboundArrow"
            visible: link.outbound
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.up.right"
            color: Theme.ink
            size: Math.round(link.size * 0.7 * 1.3)
        }
    }

    FocusRing {
        target: link
        shown: link.activeFocus
    }
}
