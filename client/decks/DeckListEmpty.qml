import QtQuick
import QtQuick.Layouts
import Tessalo

// The deck list of a collection without decks: where decks come from, New Deck and Import.
Rectangle {
    id: empty

    required property var model
    required property var actions

    implicitHeight: column.implicitHeight + 40
    radius: 10
    color: Theme.card
    border.width: 1
    border.color: Theme.hair

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        Text {
            text: "No decks yet."
            font: Theme.serif(26, Font.Medium)
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: empty.model.emptyText
            wrapMode: Text.Wrap
            font: Theme.sans(16)
            color: Theme.ink2
        }
        Text {
            Layout.fillWidth: true
            visible: empty.model.emptyHint.length > 0
            text: empty.model.emptyHint
            wrapMode: Text.Wrap
            font: Theme.sans(14)
            color: Theme.muted
        }
        ButtonRow {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 10
            BoxButton {
                visible: empty.model.local
                kind: "primary"
                text: "New Deck"
                onClicked: empty.actions.newDeck()
            }
            BoxButton { text: "Import"; onClicked: empty.actions.importDeck() }
        }
    }
}
