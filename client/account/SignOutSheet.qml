import QtQuick
import QtQuick.Layouts
import Tessalo

// The sign-out sheet's content: what signing out does, a warning while answers wait to be sent,
// and Sync First, Keep Me Signed In (also Escape, through the sheet) and Sign Out. It says `done`
// when the user leaves it either way.
FocusScope {
    id: view

    property Store store: CurrentStore.store
    readonly property string title: "Sign Out"
    readonly property alias model: sheet
    signal done()

    implicitWidth: 620
    implicitHeight: column.implicitHeight + 52

    SignOutSheetModel {
        id: sheet
        store: view.store
        onSucceeded: view.done()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.desk
    }

    ColumnLayout {
        id: column
        x: 26
        y: 26
        width: view.width - 52
        spacing: 16

        DeskHeading {
            Layout.fillWidth: true
            text: sheet.heading
            size: 22
        }
        Text {
            Layout.fillWidth: true
            text: sheet.explanation
            font: Theme.sans(14)
            color: Theme.ink2
            wrapMode: Text.Wrap
        }
        Notice {
            visible: sheet.notice.length > 0
            tone: "warn"
            text: sheet.notice
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "walk.signOutSyncFirst"
                visible: sheet.syncFirstShown
                buttonWidth: 176
                kind: "secondary"
                text: "Sync First"
                enabled: sheet.syncFirstEnabled
                onClicked: sheet.syncFirst()
            }
            SettingsButton {
                objectName: "walk.signOutKeep"
                buttonWidth: 176
                kind: "secondary"
                text: "Keep Me Signed In"
                focus: true
                onClicked: view.done()
            }
            SettingsButton {
                objectName: "walk.signOutConfirm"
                buttonWidth: 176
                kind: "danger"
                text: "Sign Out"
                onClicked: sheet.signOut()
            }
        }
    }
}
