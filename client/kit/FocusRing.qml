import QtQuick
import Tessalo

// The ring around a control that has the keyboard focus, just outside its shape. It shows only
// while the keyboard is in use: a focus given at start or kept after a click shows none.
Rectangle {
    property Item target
    // The control holds the keyboard focus.
    property bool shown: false

    anchors.fill: target
    anchors.margins: -3
    radius: target ? target.radius + 3 : 3
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(Theme.moss.r, Theme.moss.g, Theme.moss.b, 0.7)
    visible: shown && KeyboardUse.active
}
