import QtQuick
import QtQuick.Templates as T
import Tessalo

// Frames its content as a card: the card colour with a hairline inside the edge, so the content
// keeps its size. Adds no padding of its own.
T.Pane {
    id: box

    property real radius: 10

    padding: 0
    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: contentHeight + topPadding + bottomPadding

    background: Rectangle {
        radius: box.radius
        color: Theme.card
        border.width: 1
        border.color: Theme.hair
    }
}
