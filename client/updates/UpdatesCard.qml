import QtQuick
import QtQuick.Layouts
import Tessalo

// The Updates card of the About pane: what the updater knows, "Check Now", an offered update
// with its notes and install button, and the two automatic switches.
SettingsCard {
    id: card

    property UpdateControls controls: UpdateController
    property SettingsActions actions: null

    title: "Updates"

    UpdatesCardModel {
        id: model
        controls: card.controls
        actions: card.actions
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "walk.updates.status"
                Layout.fillWidth: true
                text: model.statusLine
                font: Theme.sans(14, Font.Medium)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            Detail {
                Layout.fillWidth: true
                text: model.statusDetail
                markup: false
            }
        }

        SettingsButton {
            id: checkButton
            objectName: "walk.updates.check"
            visible: model.checkShown
            text: model.checkTitle
            kind: "secondary"
            enabled: model.checkEnabled
            // A check under way keeps the button's colours and turns a spinner before its title.
            busy: !model.checkEnabled
            onClicked: model.check()

            WorkingIndicator {
                objectName: "checkWorking"
                anchors.verticalCenter: parent.verticalCenter
                x: checkButton.contentItem.x
                   + (checkButton.contentItem.width - checkButton.contentItem.contentWidth) / 2 - width - 6
                width: 14
                height: 14
                tint: Theme.ink2
                running: checkButton.busy
                visible: running
            }
        }
    }

    RowRule {
        visible: model.updateShown
    }

    RowLayout {
        visible: model.updateShown
        Layout.fillWidth: true
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 12

        Icon {
            name: "arrow.down.circle.fill"
            size: 25
            color: Theme.moss
            secondColor: CardBox.onMoss
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "walk.updates.offered"
                Layout.fillWidth: true
                text: model.updateTitle
                font: Theme.sans(14, Font.DemiBold)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            Detail {
                Layout.fillWidth: true
                text: model.updateDetail
                markup: false
            }
        }

        LinkButton {
            visible: model.notesShown
            text: "Release Notes"
            url: model.notesURL
            size: 13.5
        }

        SettingsButton {
            id: install
            objectName: "walk.updates.install"
            visible: model.installShown
            kind: "primary"
            text: model.installTitle
            Accessible.name: model.installTitle
            onClicked: model.install()

            contentItem: Item {
                implicitWidth: label.implicitWidth
                implicitHeight: label.implicitHeight

                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 6

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.down"
                        size: 15
                        color: install.labelColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: install.text
                        font: install.font
                        color: install.labelColor
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }

    RowRule {}

    SwitchRow {
        objectName: "walk.updates.checks"
        title: "Check for updates automatically"
        detail: "Once a day."
        checked: model.checks
        switchEnabled: model.checksEnabled
        onFlipped: (on) => model.setChecks(on)
    }

    RowRule {}

    SwitchRow {
        objectName: "walk.updates.downloads"
        title: "Download and install automatically"
        detail: model.downloadsDetail
        checked: model.downloads
        switchEnabled: model.downloadsEnabled
        onFlipped: (on) => model.setDownloads(on)
    }
}
