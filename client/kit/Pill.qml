import QtQuick
import Tessalo

// A small label of a count or a state; at least as wide as `reserve` would be.
Rectangle {
    id: pill

    property string text
    property string reserve
    property bool lit: false

    implicitWidth: Math.max(shown.implicitWidth, room.implicitWidth) + 18
    implicitHeight: shown.implicitHeight + 12
    baselineOffset: shown.y + shown.baselineOffset
    radius: 5
    color: lit ? Theme.mossSoft : Theme.card
    border.width: 1
    border.color: lit ? Qt.rgba(Theme.moss.r, Theme.moss.g, Theme.moss.b, 0.4) : Theme.hair

    Text {
        id: room
        text: pill.reserve
        font: shown.font
        visible: false
    }

    Text {
        id: shown
        anchors.centerIn: parent
        text: pill.text
        font: Theme.sans(12.5, Font.DemiBold)
        color: pill.lit ? Theme.moss : Theme.ink2
        textFormat: Text.PlainText
        maximumLineCount: 1
    }
}
