import QtQuick
import QtQuick.Templates as T
import Tessalo

// The boxed one-line text field. `minimumHeight` is the least height of the box.
T.TextField {
    id: field

    property real minimumHeight: 44
    property bool focused: activeFocus

    font: Theme.sans(16, Font.Normal)
    color: Theme.ink
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    implicitWidth: 200
    implicitHeight: Math.max(minimumHeight, contentHeight + 12)
    selectionColor: Theme.moss
    selectedTextColor: CardBox.onMoss
    placeholderTextColor: Theme.muted
    opacity: enabled ? 1 : 0.45

    Text {
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        verticalAlignment: Text.AlignVCenter
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        textFormat: Text.PlainText
        elide: Text.ElideRight
        visible: field.length === 0 && field.preeditText.length === 0
    }

    background: FieldFrame {
        focused: field.focused
    }
}
