import QtQuick
import Tessalo

// The label of a sheet's primary button: a small spinner while the store works, then the words.
Row {
    id: label

    property string text
    property bool busy: false
    property font font
    property color color

    spacing: 8

    Item {
        visible: label.busy
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(label.color.r, label.color.g, label.color.b, 0.35)
        }
        Item {
            anchors.fill: parent
            // On the window's own animation clock, not the render thread's: a still picture of the
            // sheet shows the dot where the clock put it.
            NumberAnimation on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: label.busy
            }
            Rectangle {
                x: (parent.width - width) / 2
                width: 5
                height: 5
                radius: 2.5
                color: label.color
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        font: label.font
        color: label.color
        textFormat: Text.PlainText
    }
}
