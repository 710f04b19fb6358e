import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// Shown while a picture card has no picture: what to do, Choose File and Paste, the drop hint,
// and a progress indicator while a picture is taken in. A picture dropped on it is taken in.
Item {
    id: chooser

    required property OcclusionEditorModel editor
    signal chooseFile()

    implicitHeight: content.implicitHeight + 36
    implicitWidth: 400
    activeFocusOnTab: true

    Keys.onPressed: event => {
        if (event.matches(StandardKey.Paste)) {
            chooser.editor.paste()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.card
        border.width: 1
        border.color: Theme.hair
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 18
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: "Choose a picture, then drag across each part you want to be asked about."
            wrapMode: Text.Wrap
            font: Theme.serif(19)
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: "Each box becomes a card, and the other boxes stay covered while you answer it. PNG, JPEG and HEIC all work."
            wrapMode: Text.Wrap
            font: Theme.sans(14)
            color: Theme.ink2
        }
        EqualWidthRow {
            Layout.fillWidth: true
            spacing: 10
            stretch: true
            enabled: !chooser.editor.working
            BoxButton {
                objectName: "walk.chooseFile"
                text: "Choose File"
                kind: "primary"
                onClicked: chooser.chooseFile()
            }
            BoxButton {
                objectName: "walk.pastePicture"
                text: "Paste"
                enabled: chooser.editor.canPaste
                onClicked: chooser.editor.paste()
            }
        }
        Text {
            text: "Or drag a picture onto this card."
            font: Theme.sans(14)
            color: Theme.muted
        }
        WorkingIndicator {
            objectName: "chooserWorking"
            visible: chooser.editor.working
            running: visible
        }
    }

    PictureDrop {
        anchors.fill: parent
        editor: chooser.editor
        radius: 10
    }
}
