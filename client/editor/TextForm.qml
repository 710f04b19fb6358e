import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The form of a basic or cloze card: the type picker (new cards), the question and answer or the
// sentence and its extra, the tags, and for a changed card the delete button.
ScrollView {
    id: form

    required property CardEditorModel model
    required property BoldTarget bold

    contentWidth: availableWidth
    clip: true

    // The keyboard starts in the first field, as the desktop does in a form: typing goes straight
    // into the question (the sentence, for a cloze card).
    Component.onCompleted: (model.cloze ? clozeText.area : question.area).forceActiveFocus()

    ColumnLayout {
        width: form.availableWidth - 40
        x: 20
        spacing: 18

        Item { implicitHeight: 2 }

        TypePicker {
            visible: form.model.isNew
            editor: form.model
        }

        EditorSection {
            visible: form.model.cloze
            title: "Text"
            footer: form.model.clozeFooter
            footerColor: form.model.clozeFooterWarns ? CardBox.hardInk : Theme.muted
            MarkedTextField {
                id: clozeText
                objectName: "walk.clozeText"
                anchors.left: parent.left
                anchors.right: parent.right
                placeholder: "The sentence, with {{c1::the hidden part}}"
                text: form.model.text
                minimumLines: 3
                maximumLines: 10
                bold: form.bold
                area.font: Theme.serif(20)
                area.inputMethodHints: Qt.ImhNoPredictiveText
                area.onTextChanged: form.model.text = area.text
                PlaceholderAccept { target: clozeText.area; placeholder: clozeText.placeholder }
            }
        }

        EditorSection {
            visible: form.model.cloze
            title: "Extra"
            MarkedTextField {
                id: clozeExtra
                objectName: "walk.extra"
                anchors.left: parent.left
                anchors.right: parent.right
                placeholder: "Shown with the answer. Optional."
                text: form.model.extra
                minimumLines: 1
                maximumLines: 4
                area.onTextChanged: form.model.extra = clozeExtra.text
            }
        }

        EditorSection {
            visible: !form.model.cloze
            title: "Question"
            MarkedTextField {
                id: question
                objectName: "walk.question"
                anchors.left: parent.left
                anchors.right: parent.right
                placeholder: "Capital of Peru"
                text: form.model.front
                minimumLines: 2
                maximumLines: 6
                bold: form.bold
                area.font: Theme.serif(20)
                area.onTextChanged: form.model.front = area.text
                PlaceholderAccept { target: question.area; placeholder: question.placeholder }
            }
        }

        ColumnLayout {
            visible: !form.model.cloze
            spacing: 6
            EditorSection {
                Layout.fillWidth: true
                title: "Answer"
                MarkedTextField {
                    id: answer
                    objectName: "walk.answer"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    placeholder: "Lima"
                    text: form.model.back
                    minimumLines: 2
                    maximumLines: 6
                    bold: form.bold
                    area.font: Theme.serif(20)
                    area.onTextChanged: form.model.back = area.text
                    PlaceholderAccept { target: answer.area; placeholder: answer.placeholder }
                }
            }
            BoldFooter {
                Layout.fillWidth: true
                bold: form.bold
            }
        }

        EditorSection {
            title: "Tags"
            footer: "Space separated, optional. Tags are how you slice a big deck into a session worth doing."
            TagsField {
                anchors.left: parent.left
                anchors.right: parent.right
                editor: form.model
                background: null
            }
        }

        DeleteRow {
            visible: !form.model.isNew
            editor: form.model
            text: "Delete Card"
        }

        Item { implicitHeight: 12 }
    }
}
