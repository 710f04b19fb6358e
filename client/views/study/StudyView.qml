import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// Stand-in for the study screen until it is built: its title, its arguments and Done.
Rectangle {
    id: view

    // One deck, or the priority decks of a mixed session.
    property string deckId
    property var priorityDeckIds: []
    property var priorityDeckNames: []
    signal finished()

    color: Theme.desk
    Keys.onEscapePressed: finished()

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Text { text: "StudyView"; font: Theme.serif(28, Font.Medium); color: Theme.ink }
        Text {
            text: view.deckId.length > 0 ? "deck: " + view.deckId : "priorities: " + view.priorityDeckNames.join(", ")
            textFormat: Text.PlainText
            font: Theme.sans(14)
            color: Theme.ink2
        }
        Button { text: "Done"; onClicked: view.finished(); focus: true }
    }
}
