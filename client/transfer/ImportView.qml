import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tessalo

// The import sheet: the heading, the account box (signed out: sign up or sign in; signed in: the
// import's phase), and why importing again is safe. Done closes it; an upload or a watch under
// way goes on.
FocusScope {
    id: view

    readonly property string title: "Import from Anki"
    readonly property alias model: importer
    signal done()

    implicitWidth: 600
    implicitHeight: 600
    // The sheet can be made this small; the content scrolls.
    readonly property size minimumSize: Qt.size(480, 460)

    ImportViewModel {
        id: importer
        store: CurrentStore.store
    }

    Component.onCompleted: {
        importer.start()
        doneButton.forceActiveFocus()
    }

    function pick() {
        picker.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.desk
    }

    BoxButton {
        id: doneButton
        objectName: "walk.importDone"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 14
        z: 1
        text: "Done"
        size: "small"
        onClicked: view.done()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: column
            x: (scroll.availableWidth - width) / 2
            width: Math.min(560, scroll.availableWidth - 40)
            spacing: 18

            Item { Layout.preferredHeight: 38 }

            DeskHeading {
                Layout.fillWidth: true
                text: "Import from Anki"
                size: 32
            }
            Text {
                Layout.fillWidth: true
                text: "Bring a deck, or your whole Anki collection, across with its review history, so nothing you have already learned starts over."
                font: Theme.sans(16)
                color: Theme.ink2
                wrapMode: Text.Wrap
            }

            BoxCard {
                Layout.fillWidth: true
                padding: 18
                contentItem: Loader {
                    sourceComponent: importer.signedIn ? pairedBox : localBox
                }
            }

            BoxCard {
                Layout.fillWidth: true
                padding: 18
                contentItem: ColumnLayout {
                    spacing: 6
                    Text {
                        Layout.fillWidth: true
                        text: "Importing a deck again is safe"
                        font: Theme.serif(19, Font.Medium)
                        color: Theme.ink
                        wrapMode: Text.Wrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Tessalo knows a note by the id Anki gives it, which survives every export. Importing a newer version of a deck updates its wording and adds its new cards, and every review you gave it stays where it was."
                        font: Theme.sans(14)
                        color: Theme.ink2
                        wrapMode: Text.Wrap
                    }
                }
            }

            Item { Layout.preferredHeight: 2 }
        }
    }

    Component {
        id: localBox
        ColumnLayout {
            spacing: 14
            Text {
                Layout.fillWidth: true
                text: "Importing comes with a Tessalo account."
                font: Theme.sans(15)
                color: Theme.ink2
                wrapMode: Text.Wrap
            }
            EqualWidthRow {
                Layout.fillWidth: true
                spacing: 10
                stretch: true
                BoxButton {
                    objectName: "walk.importSignUp"
                    text: "Create an Account"
                    kind: "primary"
                    stretch: true
                    onClicked: SettingsLinks.open(importer.signUpURL)
                }
                BoxButton {
                    objectName: "walk.importSignIn"
                    text: "Sign In"
                    kind: "secondary"
                    stretch: true
                    onClicked: {
                        view.done()
                        PairingRequest.open()
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: "Cards you make here come along when you sign in."
                font: Theme.sans(13)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
    }

    Component {
        id: pairedBox
        ColumnLayout {
            spacing: 14

            // The progress line of checking, reading, sending and waiting.
            RowLayout {
                visible: importer.workingText.length > 0
                Layout.fillWidth: true
                spacing: 10
                WorkingIndicator {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    tint: Theme.ink2
                    running: parent.visible
                }
                Text {
                    objectName: "importWorking"
                    Layout.fillWidth: true
                    text: importer.workingText
                    textFormat: Text.PlainText
                    font: Theme.sans(15)
                    color: Theme.ink2
                    wrapMode: Text.Wrap
                }
            }

            Text {
                objectName: "importSentence"
                visible: text.length > 0
                Layout.fillWidth: true
                text: importer.sentence
                textFormat: Text.PlainText
                font: Theme.sans(15)
                color: Theme.ink2
                wrapMode: Text.Wrap
            }

            // The chosen file.
            ColumnLayout {
                visible: importer.phase === "previewed"
                Layout.fillWidth: true
                spacing: 6
                Text {
                    Layout.fillWidth: true
                    text: importer.fileTitle
                    textFormat: Text.PlainText
                    font: Theme.serif(19, Font.Medium)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "importContents"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: importer.contents
                    textFormat: Text.PlainText
                    font: Theme.sans(15)
                    color: Theme.ink2
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "importProblem"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: importer.problem
                    textFormat: Text.PlainText
                    font: Theme.sans(15)
                    color: Theme.again
                    wrapMode: Text.Wrap
                }
            }

            Text {
                objectName: "importOutcome"
                visible: importer.phase === "finished" && text.length > 0
                Layout.fillWidth: true
                text: importer.outcome
                textFormat: Text.PlainText
                font: Theme.sans(15)
                color: importer.failed ? Theme.again : Theme.ink
                wrapMode: Text.Wrap
            }

            BoxButton {
                objectName: "walk.importChoose"
                visible: importer.phase === "ready"
                Layout.fillWidth: true
                text: "Choose File"
                kind: "primary"
                stretch: true
                onClicked: view.pick()
            }
            Text {
                visible: importer.phase === "ready"
                Layout.fillWidth: true
                text: "In Anki, File, then Export. A .colpkg backup carries your full review history; a shared deck's .apkg keeps each card's place."
                font: Theme.sans(13)
                color: Theme.muted
                wrapMode: Text.Wrap
            }

            EqualWidthRow {
                visible: importer.phase === "previewed"
                Layout.fillWidth: true
                spacing: 10
                stretch: true
                BoxButton {
                    objectName: "walk.importSend"
                    text: "Import"
                    kind: "primary"
                    stretch: true
                    enabled: importer.canSend
                    onClicked: importer.send()
                }
                BoxButton {
                    objectName: "walk.importChooseAnother"
                    text: "Choose Another"
                    kind: "secondary"
                    stretch: true
                    onClicked: {
                        importer.chooseAnother()
                        view.pick()
                    }
                }
            }

            BoxButton {
                visible: importer.phase === "unreachable"
                Layout.fillWidth: true
                text: "Try Again"
                kind: "primary"
                stretch: true
                onClicked: importer.tryAgain()
            }
            BoxButton {
                objectName: "walk.importAnother"
                visible: importer.phase === "finished"
                Layout.fillWidth: true
                text: "Import Another"
                kind: "primary"
                stretch: true
                onClicked: importer.importAnother()
            }
        }
    }

    FileChooser {
        id: picker
        objectName: "importPicker"
        title: "Choose an Anki Package"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Anki packages (*.apkg *.colpkg)", "All files (*)"]
        onAccepted: importer.choose(selectedFile)
    }
}
