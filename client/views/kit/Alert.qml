import QtQuick
import QtQuick.Layouts
import Tessalo

// A short question in its own modal window: its title, a message and its buttons. The cancel button
// also answers Escape, the default one Return; a destructive button is drawn in the danger kind.
Sheet {
    id: alert

    property string message
    default property list<AlertButton> buttons

    function press(button) {
        alert.accept()
        button.triggered()
    }
    function buttonOf(role) {
        for (let index = 0; index < buttons.length; ++index) {
            if (buttons[index].role === role)
                return buttons[index]
        }
        return null
    }

    onRejected: {
        const cancel = buttonOf("cancel")
        if (cancel)
            cancel.triggered()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        context: Qt.WindowShortcut
        enabled: alert.buttonOf("default") !== null
        onActivated: alert.press(alert.buttonOf("default"))
    }

    ColumnLayout {
        width: 360
        spacing: 0

        Text {
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.bottomMargin: 6
            text: alert.title
            font: Theme.sans(16, Font.DemiBold)
            color: Theme.ink
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
        }

        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: alert.message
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
                model: alert.buttons

                BoxButton {
                    required property AlertButton modelData
                    text: modelData.text
                    size: "small"
                    kind: modelData.role === "destructive" ? "danger"
                        : modelData.role === "cancel" ? "secondary" : "primary"
                    onClicked: alert.press(modelData)
                }
            }
        }
    }
}
