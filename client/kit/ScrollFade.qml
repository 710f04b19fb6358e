import QtQuick
import Tessalo

// Laid over a vertical Flickable (anchors.fill: it): fades the top edge while content is hidden
// above, the bottom edge with a "More below" cue while content is hidden below, and keeps a
// scroll bar showing. The fades take no clicks, so clicks and scrolling reach the content.
// Without a flickable, bind `above` and `below` to draw just the fades.
Item {
    id: fade

    property Flickable flickable
    property color color: Theme.desk
    // The height of the bottom fade; the top fade is 0.6 of it.
    property real fadeHeight: 84
    // Under content whose controls reach the bottom edge, the bottom fade ends this far above it
    // and the cue sits on plain background below, clear of any row or border it could be read
    // as part of.
    property real cueBand: 0
    property color cue: Theme.muted
    property bool above: edges.above
    property bool below: edges.below

    function tinted(stop) {
        return Qt.rgba(color.r, color.g, color.b, color.a * stop.y)
    }

    ScrollEdges {
        id: edges
        visibleTop: fade.flickable ? fade.flickable.contentY - fade.flickable.originY : 0
        visibleBottom: visibleTop + (fade.flickable ? fade.flickable.height : 0)
        contentHeight: fade.flickable ? fade.flickable.contentHeight : 0
    }

    Rectangle {
        objectName: "topFade"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 15
        height: fade.fadeHeight * 0.6
        opacity: fade.above ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop { position: edges.topStops[0].x; color: fade.tinted(edges.topStops[0]) }
            GradientStop { position: edges.topStops[1].x; color: fade.tinted(edges.topStops[1]) }
            GradientStop { position: edges.topStops[2].x; color: fade.tinted(edges.topStops[2]) }
            GradientStop { position: edges.topStops[3].x; color: fade.tinted(edges.topStops[3]) }
        }
    }

    Item {
        objectName: "bottomFade"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: fade.fadeHeight + fade.cueBand
        opacity: fade.below ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Accessible.ignored: true

        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: 15
            height: fade.fadeHeight
            gradient: Gradient {
                GradientStop { position: edges.bottomStops[0].x; color: fade.tinted(edges.bottomStops[0]) }
                GradientStop { position: edges.bottomStops[1].x; color: fade.tinted(edges.bottomStops[1]) }
                GradientStop { position: edges.bottomStops[2].x; color: fade.tinted(edges.bottomStops[2]) }
                GradientStop { position: edges.bottomStops[3].x; color: fade.tinted(edges.bottomStops[3]) }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 15
            height: fade.cueBand
            color: fade.color
        }

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 15
            anchors.bottomMargin: 9
            spacing: 5

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("More below")
                font: Theme.sans(12, Font.Medium)
                color: fade.cue
            }

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                color: fade.cue
                size: 13
            }
        }
    }

    BoxScrollBar {
        id: bar
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: fade.flickable !== null && size < 1
        size: fade.flickable ? fade.flickable.visibleArea.heightRatio : 1
        position: fade.flickable ? fade.flickable.visibleArea.yPosition : 0
        onPositionChanged: {
            if (pressed && fade.flickable)
                fade.flickable.contentY = position * fade.flickable.contentHeight + fade.flickable.originY
        }
    }
}
