import QtQuick
import Tessalo

// A stand-in for the settings page until it is built: its pane and the way back.
Item {
    id: page

    readonly property SettingsWindowState state: SettingsWindowController.state
    // The About pane's "Export everything" row, set by the shell.
    property Component exportRow: null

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
        Loader {
            width: 560
            active: page.state.pane === "about" && page.exportRow !== null
            sourceComponent: page.exportRow
        }
        BoxButton {
            objectName: "walk.settingsDone"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Done"
            onClicked: SettingsWindowController.close()
        }
    }
}
