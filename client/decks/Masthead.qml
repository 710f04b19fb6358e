import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The fixed band at the top of the deck list: the mark and name, Sync while signed in,
// Settings and the account button. The window keeps its title bar, so the band needs no room
// for window buttons of its own.
Rectangle {
    id: masthead

    required property var actions
    property real inset: 20

    implicitHeight: row.implicitHeight + 8
    color: Theme.desk

    MastheadModel {
        id: model
        store: CurrentStore.store
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: masthead.inset
        anchors.rightMargin: masthead.inset - 8
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 12

        RowLayout {
            spacing: 7
            Accessible.role: Accessible.Heading
            Accessible.name: "Tessalo"
            Mark {
                implicitWidth: 24
                implicitHeight: 24
            }
            Text {
                text: "Tessalo"
                font: Theme.sans(19, Font.DemiBold)
                color: Theme.ink
            }
        }

        Item { Layout.fillWidth: true }

        BoxButton {
            objectName: "walk.sync"
            visible: model.syncShown
            size: "small"
            enabled: !model.syncing
            text: "Sync"
            Accessible.name: "Sync"
            onClicked: model.sync()
            contentItem: Row {
                spacing: 6
                opacity: model.syncing ? 0 : 1
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.trianglehead.2.clockwise"
                    size: 18
                    color: Theme.ink
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sync"
                    font: Theme.sans(14, Font.DemiBold)
                    color: Theme.ink
                }
            }
            WorkingIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                tint: Theme.ink
                running: model.syncing
                visible: model.syncing
            }
        }

        ToolButton {
            id: settingsButton
            objectName: "walk.settingsButton"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            icon.source: Theme.iconSource("gearshape", Theme.ink)
            icon.width: 19
            icon.height: 19
            icon.color: "transparent"
            onClicked: masthead.actions.settings()
            Accessible.name: "Settings"
            ToolTip.visible: hovered
            ToolTip.text: "Settings"
            background: Rectangle {
                color: "transparent"
                radius: 8
                FocusRing { target: parent; shown: settingsButton.activeFocus }
            }
        }

        ToolButton {
            id: accountButton
            objectName: "walk.accountButton"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            onClicked: masthead.actions.account()
            Accessible.name: model.accountName
            ToolTip.visible: hovered
            ToolTip.text: model.accountTip
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    radius: 14
                    color: Theme.ink
                    visible: model.accountInitial.length > 0
                    Text {
                        anchors.centerIn: parent
                        text: model.accountInitial
                        textFormat: Text.PlainText
                        font: Theme.sans(12, Font.DemiBold)
                        color: Theme.card
                    }
                }
                Icon {
                    anchors.centerIn: parent
                    visible: model.accountInitial.length === 0
                    name: "person.crop.circle"
                    size: 22
                }
            }
            background: Rectangle {
                color: "transparent"
                radius: 8
                FocusRing { target: parent; shown: accountButton.activeFocus }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.hair
    }
}
