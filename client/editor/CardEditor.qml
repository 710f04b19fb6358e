import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tessalo

// The card editor's content: Cancel, the title and Save over the form of the card's kind (the
// text form for basic and cloze cards, the picture form for picture cards), and the delete
// confirmation.
FocusScope {
    id: sheet

    property string deckId
    property string cardId
    readonly property CardEditorModel model: editor
    readonly property bool confirming: editor.confirmingDelete
    signal done()

    implicitWidth: editor.minimumWidth
    // Tall enough for the whole form where the screen allows; past that the form scrolls and says so.
    implicitHeight: Math.max(editor.minimumHeight, Math.min(layout.implicitHeight, Screen.desktopAvailableHeight - 80))

    function save() {
        if (editor.save())
            sheet.done()
    }

    onConfirmingChanged: if (confirming) confirm.open()

    CardEditorModel {
        id: editor
        store: CurrentStore.store
        deckId: sheet.deckId
        cardId: sheet.cardId
        Component.onCompleted: loadIfNeeded()
    }

    BoldTarget {
        id: boldTarget
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        context: Qt.WindowShortcut
        enabled: editor.canSave
        onActivated: sheet.save()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.desk
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 12
            BoxButton {
                objectName: "walk.cardCancel"
                text: "Cancel"
                size: "small"
                onClicked: sheet.done()
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: editor.title
                font: Theme.sans(15, Font.DemiBold)
                color: Theme.moss
                Accessible.role: Accessible.Heading
            }
            BoxButton {
                objectName: "walk.cardSave"
                text: "Save"
                kind: "primary"
                size: "small"
                enabled: editor.canSave
                onClicked: sheet.save()
            }
        }

        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 8
            visible: text.length > 0
            text: editor.syncedNotice
            wrapMode: Text.Wrap
            font: Theme.sans(14, Font.Medium)
            color: CardBox.hardInk
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hair
        }

        Loader {
            id: form
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
            sourceComponent: editor.picture ? pictureForm : textForm

            // The forms keep their own scroll bars; this adds the fades and the cue.
            ScrollFade {
                objectName: "cardEditor.fade"
                readonly property Flickable flick: form.item ? form.item.contentItem : null
                anchors.fill: parent
                // Over the form, which the loader makes after it.
                z: 1
                color: Theme.desk
                fadeHeight: 40
                // The forms' buttons and switches run to the bottom edge while scrolling.
                cueBand: 26
                above: flick !== null && flick.contentY - flick.originY > 1
                below: flick !== null && flick.contentY - flick.originY + flick.height < flick.contentHeight - 1
            }
        }
    }

    Component {
        id: textForm
        TextForm {
            model: editor
            bold: boldTarget
        }
    }

    Component {
        id: pictureForm
        PictureForm {
            model: editor
        }
    }

    // The card behind the question steps back while it is asked.
    Rectangle {
        objectName: "deleteDim"
        anchors.fill: parent
        z: 10
        visible: sheet.confirming
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.22)
    }

    Alert {
        id: confirm
        objectName: "deleteCardAlert"
        title: editor.deleteTitle
        message: "Their reviews stay in the log."
        onRejected: editor.confirmingDelete = false
        AlertButton {
            objectName: "walk.confirmDeleteCard"
            text: editor.deleteButton
            role: "destructive"
            onTriggered: {
                editor.deleteConfirmed()
                sheet.done()
            }
        }
        AlertButton {
            text: "Keep It"
            role: "cancel"
            onTriggered: editor.confirmingDelete = false
        }
    }
}
