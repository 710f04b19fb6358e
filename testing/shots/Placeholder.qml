// Stands in for a screen whose QML file is not built yet; names the file it waits for.
import QtQuick
import QtQuick.Controls

Rectangle {
    id: root
    property string missing
    width: 480
    height: 200
    color: "#f4f1ea"

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            text: "Not built yet: " + root.missing
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: "#333333"
        }
        Switch {
            objectName: "walk.switch"
            text: "A switch to walk"
        }
    }
}
