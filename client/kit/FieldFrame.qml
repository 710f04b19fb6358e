import QtQuick
import Tessalo

// The box of a text field: the card colour, and a border inside the edge that takes the accent
// while the field has the focus. Drawn inside, so the text never moves when it swaps.
Rectangle {
    property bool focused: false

    radius: 7
    color: Theme.card
    border.width: focused ? 1.5 : 1
    border.color: focused ? Theme.moss : CardBox.outline
}
