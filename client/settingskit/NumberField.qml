import QtQuick
import QtQuick.Layouts
import Tessalo

// A compact box for a whole-number setting. The typed text is committed on Return, when the field
// loses the keyboard, and when it goes away (hidden or destroyed): the number is clamped into
// [low, high] and `committed` asks the owner to store it when it differs from `value`. While the
// field has the keyboard, a change of `value` from elsewhere leaves the typed text alone.
Rectangle {
    id: field

    property string name
    property int low: 0
    property int high: 9999
    property string unit
    property int value
    readonly property alias editing: input.activeFocus
    readonly property alias text: input.text
    signal committed(int value)

    function commit() {
        const outcome = SettingsKit.commitNumber(input.text, value, low, high)
        input.text = outcome.text
        if (outcome.write)
            committed(outcome.value)
    }

    implicitWidth: 92
    implicitHeight: 36
    radius: 7
    color: Theme.card
    border.width: input.activeFocus ? 1.5 : 1
    border.color: input.activeFocus ? Theme.moss : CardBox.outline

    onValueChanged: if (!input.activeFocus) input.text = String(value)
    onVisibleChanged: if (!visible && input.text !== String(value)) commit()
    Component.onCompleted: input.text = String(value)
    Component.onDestruction: if (input.text !== String(value)) commit()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 4

        TextInput {
            id: input
            objectName: "numberInput"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            horizontalAlignment: TextInput.AlignRight
            font: Theme.mono(15, Font.Medium)
            color: Theme.ink
            selectionColor: Theme.mossSoft
            selectedTextColor: Theme.ink
            selectByMouse: true
            clip: true
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: field.name
            Accessible.description: String(field.value) + field.unit
            onAccepted: field.commit()
            onActiveFocusChanged: if (!activeFocus) field.commit()
        }

        Text {
            visible: field.unit.length > 0
            Layout.alignment: Qt.AlignVCenter
            text: field.unit
            font: Theme.sans(14)
            color: Theme.muted
            textFormat: Text.PlainText
            Accessible.ignored: true
        }
    }
}
