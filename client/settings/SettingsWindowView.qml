import QtQuick
import Tessalo

// A stand-in for the settings page until it is built: its pane and the way back.
Item {
    id: page

    readonly property SettingsWindowState state: SettingsWindowController.state

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            objectName: "walk.settingsPane"
            anchors.horizontalCenter: parent.horizontalCenter
            font: Theme.sans(15)
            color: Theme.ink2
            text: "SettingsWindowView: " + page.state.pane
        }
        BoxButton {
            objectName: "walk.settingsDone"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Done"
            onClicked: SettingsWindowController.close()
        }
    }
}
