import QtQuick
import Tessalo

// A stand-in for the deck list screen until it is built.
Item {
    Text {
        anchors.centerIn: parent
        font: Theme.sans(15)
        color: Theme.ink2
        text: "DeckListView"
    }
}
