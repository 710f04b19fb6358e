import QtQuick
import QtQuick.Layouts
import Tessalo

// Stand-in for the review log until it is built: its title and scope.
Rectangle {
    id: view

    // "collection", or "deck" with `deckId`.
    property string scope: "collection"
    property string deckId

    color: Theme.desk

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8
        Text { text: "ReviewLogView"; font: Theme.serif(28, Font.Medium); color: Theme.ink }
        Text {
            text: "scope: " + view.scope + (view.deckId.length > 0 ? " " + view.deckId : "")
            font: Theme.sans(14)
            color: Theme.ink2
        }
    }
}
