import QtQuick
import Tessalo

// The tags of a card, typed as one line.
FieldBox {
    id: field

    required property CardEditorModel editor

    objectName: "walk.tags"
    placeholderText: "geography chapter-3"
    text: editor.tags
    inputMethodHints: Qt.ImhNoPredictiveText
    Accessible.name: "Tags"
    onTextChanged: editor.tags = text

    PlaceholderAccept { target: field; placeholder: field.placeholderText }
}
