import QtQuick
import QtQuick.Layouts
import Tessalo

// A stand-in for the settings page until it is built: its pane word, the Sync and About panes
// that exist, and the way back.
Item {
    id: page

    readonly property SettingsWindowState state: SettingsWindowController.state
    property Component exportRow: null

    SettingsActions {
        id: actions
        target: page.state
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Text {
                objectName: "walk.settingsPane"
                Layout.fillWidth: true
                font: Theme.sans(15)
                color: Theme.ink2
                text: "SettingsWindowView: " + page.state.pane
            }
            BoxButton {
                objectName: "walk.settingsDone"
                text: "Done"
                onClicked: SettingsWindowController.close()
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: page.state.pane === "sync" ? syncPane : page.state.pane === "about" ? aboutPane : null
        }
    }

    Component {
        id: syncPane
        SyncPane { actions: actions }
    }

    Component {
        id: aboutPane
        AboutPane {
            actions: actions
            exportRow: page.exportRow
        }
    }
}
