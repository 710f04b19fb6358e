import QtQuick
import Tessalo

// A deck's due count, lit when cards wait; at least as wide as "Nothing due". Empty until the
// deck is counted.
Rectangle {
    id: pill

    property string text
    property bool lit: false

    implicitWidth: Math.max(label.implicitWidth, reserve.implicitWidth) + 20
    implicitHeight: 26
    radius: 13
    color: lit ? Theme.mossSoft : "transparent"
    border.width: lit ? 0 : 1
    border.color: Theme.hair
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: reserve
        visible: false
        text: "Nothing due"
        font: label.font
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        font: Theme.mono(13, pill.lit ? Font.Medium : Font.Normal)
        color: pill.lit ? Theme.moss : Theme.muted
    }
}
