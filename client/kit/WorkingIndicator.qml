import QtQuick
import QtQuick.Controls
import Tessalo

// The progress indicator: a ring of dots fading round. Drawn at full strength from its first
// frame (the style's own fades in on the render thread), so a still picture of a screen shows it.
BusyIndicator {
    id: control

    property color tint: Theme.muted

    implicitWidth: 20
    implicitHeight: 20
    padding: 0

    contentItem: Item {
        implicitWidth: control.implicitWidth
        implicitHeight: control.implicitHeight
        visible: control.running

        Item {
            id: ring
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height)
            height: width

            Repeater {
                model: 8
                Rectangle {
                    required property int index
                    readonly property real angle: index * Math.PI / 4
                    width: ring.width * 0.2
                    height: width
                    radius: width / 2
                    color: control.tint
                    opacity: 0.25 + 0.75 * index / 7
                    x: ring.width / 2 + Math.sin(angle) * (ring.width - width) / 2 - width / 2
                    y: ring.height / 2 - Math.cos(angle) * (ring.height - height) / 2 - height / 2
                }
            }

            NumberAnimation on rotation {
                running: control.running && control.visible
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
    }
}
