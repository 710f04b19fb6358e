import QtQuick
import Tessalo

// The update window's thin progress bar: a share of the width from the leading edge (never under
// 8), or, with a fraction below 0, a piece sweeping across once every 1.4 s.
Item {
    id: bar

    // 0 to 1, or -1 when the amount is not known.
    property real fraction: -1
    readonly property bool known: fraction >= 0

    implicitHeight: 10
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Progress"
    Accessible.description: known ? Math.floor(fraction * 100) + " percent" : "Working"

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: Theme.desk

        Rectangle {
            objectName: "progressFill"
            visible: bar.known
            height: parent.height
            radius: height / 2
            width: Math.max(8, parent.width * Math.min(1, bar.fraction))
            color: Theme.moss
            Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
        }

        // The sweep as the track shows it: where it runs past an end, only its part inside the
        // track is drawn, rounded like the track's own end, so the capsule clips it.
        Rectangle {
            objectName: "progressSweep"
            visible: !bar.known && width > 0
            x: Math.max(0, sweep.position)
            height: parent.height
            radius: height / 2
            width: Math.min(track.width, sweep.position + sweep.length) - x
            color: Theme.moss
        }
        Item {
            id: sweep
            readonly property real length: track.width * 0.28
            property real position: -length
            NumberAnimation on position {
                running: !bar.known
                loops: Animation.Infinite
                from: -sweep.length
                to: track.width
                duration: 1400
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: CardBox.outline
    }
}
