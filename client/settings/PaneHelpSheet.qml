import QtQuick
import QtQuick.Layouts
import Tessalo

// "How this page works" for one pane: its lines, the panes it relates to, and Done. Open while the
// page's state names a pane for help; closing it by any means clears that.
Sheet {
    id: sheet

    required property SettingsPageModel model

    title: "How this page works"
    width: 560
    minimumWidth: 560
    maximumWidth: 560
    onVisibleChanged: if (!visible) model.closeHelp()

    // A settings link in a line goes to its pane; any other closes the sheet and goes on.
    SettingsLinkHandler {
        active: sheet.visible
        handle: function (url) { return sheet.model.handleHelpLink(url) }
    }

    ColumnLayout {
        id: column
        width: 560
        implicitWidth: 560
        spacing: 18

        ColumnLayout {
            Layout.topMargin: 28
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            spacing: 4
            Text {
                text: "How this page works"
                font: Theme.sans(13, Font.DemiBold)
                color: Theme.moss
            }
            Text {
                objectName: "helpTitle"
                text: sheet.model.helpTitle
                font: Theme.serif(24, Font.Medium)
                color: Theme.ink
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
        }

        ColumnLayout {
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: sheet.model.helpLines
                RowLayout {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 11
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 8
                        implicitWidth: 10
                        implicitHeight: 2
                        radius: 1
                        color: Theme.moss
                    }
                    Detail {
                        objectName: "helpLine"
                        Layout.fillWidth: true
                        text: modelData
                        size: 14
                        color: Theme.ink
                    }
                }
            }
        }

        RowLayout {
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.bottomMargin: 28
            Layout.fillWidth: true
            spacing: 14
            Text {
                visible: sheet.model.seeAlso.length > 0
                text: "See also"
                font: Theme.sans(13, Font.Medium)
                color: Theme.muted
            }
            Repeater {
                model: sheet.model.seeAlso
                LinkButton {
                    required property var modelData
                    objectName: "walk.seeAlso." + modelData.word
                    text: modelData.title
                    url: modelData.url
                    size: 13.5
                }
            }
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "walk.helpDone"
                kind: "primary"
                buttonWidth: 110
                text: "Done"
                onClicked: sheet.accept()
            }
        }
    }
}
