import QtQuick
import QtQuick.Layouts
import Tessalo

// What an Alert shows: its title, message and buttons, the destructive one in the danger kind.
ColumnLayout {
    id: body

    property string title
    property string message
    property list<AlertButton> buttons

    signal pressed(AlertButton button)

    width: 360
    spacing: 0

    Text {
        Layout.fillWidth: true
        Layout.margins: 20
        Layout.bottomMargin: 6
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
            model: body.buttons

            BoxButton {
                required property AlertButton modelData
                text: modelData.text
                size: "small"
                kind: modelData.role === "destructive" ? "danger"
                    : modelData.role === "cancel" ? "secondary" : "primary"
                onClicked: body.pressed(modelData)
            }
        }
    }
}
