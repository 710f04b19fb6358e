import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The deck editor: a new deck, or an existing deck's name and speech language.
FocusScope {
    id: view

    // Empty for a new deck.
    property string deckId
    readonly property string title: editor.title
    signal done()

    implicitWidth: 460
    implicitHeight: form.implicitHeight + 40

    DeckEditorModel {
        id: editor
        store: CurrentStore.store
        deckId: view.deckId
    }

    function save() {
        if (editor.save()) view.done()
    }

    // A new deck starts in the name field; an edit leaves the focus where it is.
    Component.onCompleted: if (view.deckId.length === 0) nameField.forceActiveFocus()

    ColumnLayout {
        id: form
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        RowLayout {
            BoxButton { text: "Cancel"; size: "small"; onClicked: view.done() }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: editor.title
                font: Theme.sans(15, Font.DemiBold)
                color: Theme.ink
                Accessible.role: Accessible.Heading
            }
            BoxButton {
                objectName: "walk.confirm"
                text: editor.confirmText
                kind: "primary"
                size: "small"
                enabled: editor.valid
                onClicked: view.save()
            }
        }

        GroupLabel {
            Layout.topMargin: 8
            text: "Name"
        }
        TextField {
            id: nameField
            objectName: "walk.deckName"
            Layout.fillWidth: true
            text: editor.name
            placeholderText: editor.placeholder
            font: Theme.serif(20)
            color: Theme.ink
            placeholderTextColor: Theme.muted
            Accessible.name: "Name"
            onTextEdited: editor.name = text
            onAccepted: view.save()
            // Right arrow takes the placeholder into an empty name; with a modifier held it is
            // the field's own key. The keypad modifier comes with arrows on some keyboards.
            Keys.onRightPressed: function (event) {
                const held = event.modifiers & ~Qt.KeypadModifier
                if (text.length === 0 && held === Qt.NoModifier) editor.acceptPlaceholder()
                else event.accepted = false
            }
            background: Rectangle {
                radius: 8
                color: Theme.card
                border.width: nameField.activeFocus ? 2 : 1
                border.color: nameField.activeFocus ? Theme.moss : Theme.hair
            }
        }

        GroupLabel {
            Layout.topMargin: 8
            text: "Language"
        }
        RowLayout {
            spacing: 12
            Text { text: "Read aloud in"; font: Theme.sans(16); color: Theme.ink }
            ComboBox {
                id: picker
                objectName: "walk.language"
                Layout.fillWidth: true
                model: editor.entries
                textRole: "name"
                valueRole: "code"
                currentIndex: editor.languageIndex
                Accessible.name: "Read aloud in"
                font: Theme.sans(14)
                palette.buttonText: Theme.ink
                palette.text: Theme.ink
                background: FieldFrame {
                    implicitWidth: 160
                    implicitHeight: 36
                    focused: picker.activeFocus && KeyboardUse.active
                }
                onActivated: function (index) {
                    const entry = editor.entries[index]
                    if (entry.header) currentIndex = editor.languageIndex
                    else editor.language = entry.code
                }
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: ListView.view ? ListView.view.width : implicitWidth
                    enabled: !modelData.header
                    text: modelData.name
                    font: modelData.header ? Theme.sans(12, Font.DemiBold) : Theme.sans(14)
                    highlighted: picker.highlightedIndex === index
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: "Speak and Read aloud use a voice for this language. None uses this device's own voice."
            wrapMode: Text.Wrap
            font: Theme.sans(13)
            color: Theme.muted
        }
    }
}
