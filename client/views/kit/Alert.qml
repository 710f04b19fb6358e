import QtQuick
import Tessalo

// A short question in its own modal window: its title, a message and its buttons. The cancel
// button also answers Escape (and closing the window), the default one Return.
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

    content: [
        AlertBody {
            title: alert.title
            message: alert.message
            buttons: alert.buttons
            onPressed: button => alert.press(button)
        },
        Shortcut {
            sequences: ["Return", "Enter"]
            context: Qt.WindowShortcut
            enabled: alert.buttonOf("default") !== null
            onActivated: alert.press(alert.buttonOf("default"))
        }
    ]
}
