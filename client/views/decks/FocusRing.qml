import QtQuick
import Tessalo

// The keyboard focus ring drawn just outside its parent.
Rectangle {
    property bool shown: false

    anchors.fill: parent
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: Theme.moss
    visible: shown
}
