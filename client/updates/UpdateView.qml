import QtQuick
import QtQuick.Layouts
import Tessalo

// The update window's content, drawn from the session through its view model: the masthead, a
// hairline, the stage's content, and the footer with the stage's buttons.
Rectangle {
    id: view

    property UpdateSession session
    readonly property UpdateViewModel model: UpdateViewModel { session: view.session }

    // One button of the footer, from the view model's description of it.
    component FooterButton: BoxButton {
        required property var modelData
        objectName: "walk.update." + modelData.action
        Layout.preferredWidth: modelData.width
        Layout.maximumWidth: modelData.width
        text: modelData.title
        kind: modelData.kind
        size: "small"
        stretch: true
        onClicked: view.model.press(modelData.action)
    }

    implicitWidth: 600
    implicitHeight: 540
    color: Theme.desk

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Masthead
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 18
            Layout.bottomMargin: 14
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    spacing: 8
                    Mark {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                    }
                    Text {
                        objectName: "updateKicker"
                        text: view.model.kicker
                        textFormat: Text.PlainText
                        font: Theme.sans(13, Font.DemiBold)
                        color: Theme.moss
                    }
                }
                Text {
                    objectName: "updateTitle"
                    Layout.fillWidth: true
                    text: view.model.title
                    textFormat: Text.PlainText
                    font.family: Theme.serif(24, Font.Medium).family
                    font.weight: Font.Medium
                    font.pointSize: 24
                    font.letterSpacing: -0.36
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: 19
                    maximumLineCount: 1
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                }
                Text {
                    visible: text.length > 0
                    text: view.model.releasedLine
                    textFormat: Text.PlainText
                    font: Theme.mono(12)
                    color: Theme.muted
                    maximumLineCount: 1
                }
            }
            Text {
                Layout.alignment: Qt.AlignBottom
                visible: text.length > 0
                text: view.model.currentLine
                textFormat: Text.PlainText
                font: Theme.mono(12)
                color: Theme.muted
                maximumLineCount: 1
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.hair
        }

        // Content
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 18
            Layout.bottomMargin: 14
            spacing: 14

            BoxCard {
                objectName: "updateStatus"
                Layout.fillWidth: true
                visible: view.model.content !== "notes"
                padding: 18
                radius: 10

                ColumnLayout {
                    width: parent.width
                    spacing: 12

                    RowLayout {
                        Layout.fillWidth: true
                        visible: view.model.content === "progress"
                        Text {
                            text: view.model.stageWord
                            textFormat: Text.PlainText
                            font: Theme.sans(13, Font.DemiBold)
                            color: Theme.ink
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "updateProgressLine"
                            text: view.model.progressLine
                            textFormat: Text.PlainText
                            font: Theme.mono(12)
                            color: Theme.muted
                            maximumLineCount: 1
                        }
                    }
                    TextEdit {
                        objectName: "updateStatusText"
                        Layout.fillWidth: true
                        visible: view.model.content === "status"
                        text: view.model.statusText
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font: Theme.sans(14)
                        color: Theme.ink
                        selectionColor: Theme.mossSoft
                        selectedTextColor: Theme.ink
                    }
                    UpdateProgress {
                        Layout.fillWidth: true
                        visible: view.model.showsProgress
                        fraction: view.model.fraction
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: view.model.untouchedLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.sans(12.5)
                        color: Theme.muted
                    }
                }
            }

            // Release notes
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: view.model.content !== "status"
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        text: "What is new"
                        textFormat: Text.PlainText
                        font: Theme.sans(13, Font.DemiBold)
                        color: Theme.moss
                    }
                    Item { Layout.fillWidth: true }
                    LinkButton {
                        objectName: "walk.releaseNotesLink"
                        visible: view.model.showsNotesLink
                        text: "Release Notes"
                        url: view.model.notesURL
                        size: 12.5
                    }
                }

                BoxCard {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    radius: 10
                    clip: true

                    ReleaseNotesView {
                        anchors.fill: parent
                        anchors.margins: 1
                        visible: view.model.hasNotes
                        model: view.model
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.margins: 18
                        visible: !view.model.hasNotes
                        text: view.model.notesPlaceholder
                        textFormat: Text.PlainText
                        font: Theme.sans(13)
                        color: Theme.muted
                    }
                }
            }

            Item {
                Layout.fillHeight: true
                visible: view.model.content === "status"
            }
        }

        // Footer
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.hair
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            color: Theme.desk2

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 28
                anchors.rightMargin: 28
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 10

                Repeater {
                    model: view.model.leadingButtons
                    delegate: FooterButton {}
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Repeater {
                    model: view.model.trailingButtons
                    delegate: FooterButton {}
                }
                Text {
                    visible: text.length > 0
                    text: view.model.footerText
                    textFormat: Text.PlainText
                    font: Theme.sans(13)
                    color: Theme.muted
                }
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        context: Qt.WindowShortcut
        onActivated: view.model.requestClose()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        context: Qt.WindowShortcut
        onActivated: {
            const buttons = view.model.buttons
            for (let i = 0; i < buttons.length; ++i) {
                if (buttons[i].key === "default") {
                    view.model.press(buttons[i].action)
                    break
                }
            }
        }
    }
}
