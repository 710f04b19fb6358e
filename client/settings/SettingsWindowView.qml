import QtQuick
import QtQuick.Controls
import Tessalo

// A stand-in for the settings page until it is built: its pane and the way back.
Item {
    id: page

    readonly property SettingsWindowState state: SettingsWindowController.state

    Column {
        anchors.centerIn: parent
        spacing: 12
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "SettingsWindowView: " + page.state.pane
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Done"
            onClicked: SettingsWindowController.close()
        }
    }
}
