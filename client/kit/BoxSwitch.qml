import QtQuick
import QtQuick.Templates as T
import Tessalo

// An on/off switch after its label. The whole row takes clicks; Space flips it too.
T.Switch {
    id: control

    padding: 0
    spacing: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight)
    font: Theme.sans(15, Font.Medium)
    opacity: enabled ? 1 : 0.45
    indicator: null

    contentItem: Row {
        spacing: control.spacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: Theme.ink
            textFormat: Text.PlainText
            maximumLineCount: 1
            visible: text.length > 0
        }

        Rectangle {
            id: track
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 30
            radius: 15
            color: control.checked ? Theme.moss : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.1)
            border.width: 1
            border.color: control.checked ? "transparent" : CardBox.outline

            FocusRing {
                target: track
                shown: control.activeFocus
            }

            Item {
                id: knob
                width: 30
                height: 30
                x: control.checked ? track.width - width : 0
                Behavior on x {
                    NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                }

                // The knob's shadow: a translucent circle one pixel lower.
                Rectangle {
                    x: 2.5
                    y: 4
                    width: 25
                    height: 25
                    radius: width / 2
                    color: Qt.rgba(0, 0, 0, 0.18)
                }
                Rectangle {
                    x: 3
                    y: 3
                    width: 24
                    height: 24
                    radius: 12
                    color: "white"
                    border.width: 0.5
                    border.color: Qt.rgba(0, 0, 0, control.checked ? 0 : 0.18)
                }
            }
        }
    }
}
