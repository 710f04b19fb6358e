import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The Sync pane: the two choices always; signed in, how syncing stands and where it goes.
SettingsPage {
    id: pane

    property Store store: CurrentStore.store

    SyncPaneModel {
        id: model
        store: pane.store
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        RowLayout {
            id: tiles
            Layout.fillWidth: true
            spacing: 12
            // Both tiles as tall as the taller.
            readonly property real tallest: Math.max(account.implicitHeight, off.implicitHeight)

            SyncChoice {
                id: account
                objectName: "walk.sync.account"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: tiles.tallest
                Layout.alignment: Qt.AlignTop
                symbol: "person.crop.circle"
                title: "Your Account"
                line: model.accountLine
                chosen: model.signedIn
                target: model.accountURL
            }

            SyncChoice {
                id: off
                objectName: "walk.sync.off"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: tiles.tallest
                Layout.alignment: Qt.AlignTop
                symbol: "laptopcomputer"
                title: "Off"
                line: model.offLine
                chosen: !model.signedIn
                target: model.accountURL
            }
        }

        Detail {
            objectName: "walk.sync.choice"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            text: model.choiceDetail
        }
    }

    SettingsCard {
        visible: model.signedIn
        title: "Status"

        RowStack {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 12

            Item {
                implicitWidth: 24
                implicitHeight: 24
                Icon {
                    objectName: "statusSymbol"
                    anchors.centerIn: parent
                    name: model.statusSymbol
                    size: 23
                    color: model.statusSymbol === "checkmark.circle.fill" ? Theme.moss
                         : model.statusSymbol === "exclamationmark.circle.fill" ? CardBox.hardInk : Theme.ink2
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                Text {
                    objectName: "walk.sync.status"
                    Layout.fillWidth: true
                    text: model.statusLine
                    font: Theme.sans(14, Font.Medium)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }

                Detail {
                    Layout.fillWidth: true
                    text: model.lastSyncedLine
                    markup: false
                }
            }

            SettingsButton {
                objectName: "walk.sync.now"
                text: model.syncing ? "" : "Sync Now"
                kind: "secondary"
                enabled: model.syncEnabled
                Accessible.name: "Sync Now"
                onClicked: model.syncNow()

                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: model.syncTooltip

                WorkingIndicator {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    tint: Theme.ink
                    running: model.syncing
                    visible: model.syncing
                }
            }
        }

        RowRule {
            visible: model.waitingShown
        }

        SettingRow {
            visible: model.waitingShown
            title: "Waiting to upload"
            detail: model.waitingDetail
            markup: false
        }
    }

    SettingsCard {
        visible: model.signedIn
        title: "Where it goes"
        note: model.whereNote

        SettingRow {
            title: "Your account"
            detail: model.accountDetail
            markup: false

            ColumnLink {
                title: "Account"
                url: model.accountURL
            }
        }

        RowRule {}

        SettingRow {
            title: "On your other devices"
            detail: model.devicesDetail
            markup: false

            ColumnLink {
                title: model.siteHost
                url: model.devicesURL
            }
        }
    }
}
