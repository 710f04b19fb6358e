import QtQuick
import Tessalo

// The kind of a new card: Basic, Cloze or Picture.
SettingsSegmented {
    id: picker

    required property CardEditorModel editor

    objectName: "walk.cardType"
    name: "Type"
    implicitWidth: 300
    options: editor.kindOptions
    selection: editor.kind
    onPicked: value => picker.editor.kind = value
}
