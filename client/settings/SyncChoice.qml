import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// One of the two sync choices as a tile; either tile opens the account pane, chosen or not.
T.AbstractButton {
    id: tile

    property string symbol
    property string title
    property string line
    property bool chosen
    property url target
    // The ring follows the tile's corners.
    readonly property real radius: 10

    padding: 14
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: chosen

    onClicked: SettingsLinks.open(target)

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    T.ToolTip.visible: hover.hovered
    T.ToolTip.delay: 600
    T.ToolTip.text: "Open Account"

    background: Rectangle {
        radius: tile.radius
        color: Theme.card
        border.width: tile.chosen ? 2 : 1
        border.color: tile.chosen ? Theme.moss : Theme.hair
    }

    contentItem: ColumnLayout {
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Icon {
                name: tile.symbol
                size: 22
                color: tile.chosen ? Theme.moss : Theme.ink2
            }
            Item { Layout.fillWidth: true }
            Icon {
                visible: tile.chosen
                name: "checkmark.circle.fill"
                size: 20
                color: Theme.moss
                secondColor: CardBox.onMoss
                Accessible.ignored: false
                Accessible.name: "Chosen"
            }
        }

        Text {
            Layout.fillWidth: true
            text: tile.title
            font: Theme.sans(14, Font.DemiBold)
            color: Theme.ink
            textFormat: Text.PlainText
        }

        Text {
            Layout.fillWidth: true
            text: tile.line
            font: Theme.sans(12.5)
            color: Theme.muted
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        Item { Layout.fillHeight: true }
    }

    FocusRing {
        target: tile
        shown: tile.activeFocus
    }
}
