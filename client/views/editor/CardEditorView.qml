import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// Stand-in for the card editor until it is built: its title, deck and card, and Close.
Rectangle {
    id: view

    property string deckId
    // Empty for a new card.
    property string cardId
    signal done()

    implicitWidth: 480
    implicitHeight: 240
    color: Theme.desk

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10
        Text { text: "CardEditorView"; font: Theme.serif(24, Font.Medium); color: Theme.ink }
        Text {
            text: "deck: " + view.deckId + (view.cardId.length > 0 ? ", card: " + view.cardId : ", new card")
            font: Theme.sans(14)
            color: Theme.ink2
        }
        Button { text: "Close"; onClicked: view.done(); focus: true }
    }
}
