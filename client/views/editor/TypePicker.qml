import QtQuick
import QtQuick.Controls
import Tessalo

// The kind of a new card: Basic, Cloze or Picture.
ComboBox {
    id: picker

    required property CardEditorModel editor

    objectName: "walk.cardType"
    model: editor.kindLabels
    currentIndex: editor.kind
    onActivated: index => picker.editor.kind = index
    Accessible.name: "Type"
    font: Theme.sans(14)
    implicitWidth: 200
    palette.buttonText: Theme.ink
    palette.text: Theme.ink
    background: FieldFrame {
        implicitWidth: 200
        implicitHeight: 36
        focused: picker.visualFocus
    }
}
