import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The Account pane's content, the cards the settings page lays in its scrolling column: signed
// in, who and where, the notice when the service no longer knows this computer, the devices and
// the account's pages on the web; signed out, the way in. Addresses, hosts and device names come
// from outside and show as plain text.
ColumnLayout {
    id: pane

    property Store store: CurrentStore.store
    // The page's actions; without a page, those of the settings controller's state.
    property SettingsActions actions: SettingsActions { target: SettingsWindowController.state }
    readonly property alias model: cards

    spacing: 26
    Layout.fillWidth: true

    AccountCardsModel {
        id: cards
        store: pane.store
        actions: pane.actions
        active: pane.visible
    }

    SettingsCard {
        visible: cards.signedIn
        title: "Signed in as"

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: 17
                color: Theme.ink
                Accessible.ignored: true
                Text {
                    anchors.centerIn: parent
                    text: cards.initial
                    font: Theme.sans(15, Font.DemiBold)
                    color: Theme.card
                    textFormat: Text.PlainText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                TextEdit {
                    objectName: "walk.accountAddress"
                    Layout.fillWidth: true
                    text: cards.address
                    font: Theme.sans(15, Font.DemiBold)
                    color: Theme.ink
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    selectionColor: Theme.moss
                    selectedTextColor: CardBox.onMoss
                    wrapMode: TextEdit.Wrap
                }
                Detail {
                    Layout.fillWidth: true
                    text: cards.serverLine
                    markup: false
                }
            }
        }

        Notice {
            visible: cards.sessionExpired
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 18
            tone: "warn"
            text: "The server no longer recognizes this device. Your cards and answers are safe here; sign in "
                  + "again to keep syncing."
        }
        RowRule { visible: cards.sessionExpired }
        SettingRow {
            visible: cards.sessionExpired
            title: "Sign in again"
            detail: "With the same email and password."
            SettingsButton {
                objectName: "walk.accountSignInAgain"
                text: "Sign In\u2026"
                kind: "primary"
                onClicked: cards.signInAgain()
            }
        }
    }

    SettingsCard {
        visible: cards.signedIn
        title: "Your devices"

        SettingRow {
            title: cards.thisDeviceTitle
            detail: cards.thisDeviceDetail
            markup: false
            SettingsButton {
                objectName: "walk.accountSignOut"
                text: "Sign Out\u2026"
                kind: "secondary"
                onClicked: pane.actions.signOut()
            }
        }
        Repeater {
            model: cards.devices
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                RowRule {}
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    Layout.topMargin: 10
                    Layout.bottomMargin: 10
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.name + ", " + modelData.detail
                    Item {
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        Icon {
                            anchors.centerIn: parent
                            name: modelData.icon
                            color: Theme.ink2
                            size: 20
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: modelData.name
                            font: Theme.sans(14, Font.Medium)
                            color: Theme.ink
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                        }
                        Detail {
                            Layout.fillWidth: true
                            text: modelData.detail
                            markup: false
                        }
                    }
                }
            }
        }
        RowRule {}
        SettingRow {
            title: cards.devicesTitle
            detail: cards.devicesDetail
            markup: false
            ColumnLink {
                title: "Devices on the Web"
                url: cards.devicesURL
            }
        }
    }

    SettingsCard {
        visible: cards.signedIn
        title: "On the web"

        SettingRow {
            title: "Email, password, and time zone"
            detail: cards.accountDetail
            markup: false
            ColumnLink {
                title: "Account on the Web"
                url: cards.accountURL
            }
        }
        RowRule {}
        SettingRow {
            title: "Delete the account"
            detail: "Removes it from the server with everything in it. Each device keeps its own copy."
            ColumnLink {
                title: "Delete Account"
                url: cards.deleteURL
            }
        }
    }

    SettingsCard {
        visible: !cards.signedIn
        title: "Your account"
        note: cards.signedOutNote

        SettingRow {
            objectName: "walk.accountSignedOut"
            title: "Not signed in"
            detail: cards.notSignedInDetail
        }
        RowRule {}
        SettingRow {
            title: "Have an account?"
            detail: cards.haveAccountDetail
            markup: false
            SettingsButton {
                objectName: "walk.accountSignIn"
                text: "Sign In\u2026"
                kind: "secondary"
                onClicked: pane.actions.signIn()
            }
        }
        RowRule {}
        SettingRow {
            title: "New to Tessalo?"
            SettingsButton {
                id: signUp
                kind: "primary"
                text: "Create One"
                onClicked: SettingsLinks.open(cards.signUpURL)
                ToolTip.visible: signUpHover.hovered
                ToolTip.delay: 600
                ToolTip.text: cards.signUpURL.toString()
                HoverHandler { id: signUpHover }
                contentItem: Item {
                    implicitWidth: signUpLabel.implicitWidth
                    implicitHeight: signUpLabel.implicitHeight
                    Row {
                        id: signUpLabel
                        anchors.centerIn: parent
                        spacing: 5
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: signUp.text
                            font: signUp.font
                            color: signUp.labelColor
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.up.right"
                            color: signUp.labelColor
                            size: 12
                        }
                    }
                }
            }
        }
    }
}
