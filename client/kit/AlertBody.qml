import QtQuick
import QtQuick.Layouts
import Tessalo

// What an Alert shows: its title, message and buttons, the destructive one in the danger kind.
ColumnLayout {
    id: body

    property string title
    property string message
    property list<AlertButton> buttons
    // The button that has the keyboard focus, if any.
    property AlertButton focusedButton: null

    signal pressed(AlertButton button)

    // Puts the keyboard focus on the button of that role.
    function focusRole(role) {
        for (let index = 0; index < drawn.count; ++index) {
            const button = drawn.itemAt(index)
            if (button && button.modelData.role === role) {
                button.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    spacing: 0

    Text {
        Layout.fillWidth: true
        Layout.margins: 20
        Layout.bottomMargin: 6
        Layout.preferredWidth: 320
        text: body.title
        font: Theme.sans(16, Font.DemiBold)
        color: Theme.ink
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
    }

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.preferredWidth: 320
        text: body.message
        font: Theme.sans(14, Font.Normal)
        color: Theme.ink2
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        visible: text.length > 0
    }

    ButtonRow {
        Layout.fillWidth: true
        Layout.margins: 20
        spacing: 10
        stretch: true

        Repeater {
            id: drawn
            model: body.buttons

            BoxButton {
                required property AlertButton modelData
                objectName: modelData.objectName
                text: modelData.text
                size: "small"
                kind: modelData.role === "destructive" ? "danger"
                    : modelData.role === "cancel" ? "secondary" : "primary"
                onClicked: body.pressed(modelData)
                onActiveFocusChanged: {
                    if (activeFocus) body.focusedButton = modelData
                    else if (body.focusedButton === modelData) body.focusedButton = null
                }
            }
        }
    }
}
