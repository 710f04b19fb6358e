import QtQuick
import Tessalo

// A short question in its own modal window: its title, a message and its buttons. It opens with
// the keyboard focus on the cancel button, so that no key destroys by accident. The cancel button
// also answers Escape (and closing the window); Return presses the default button, or without
// one the focused button. A button's objectName goes to the button drawn for it.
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

    onVisibleChanged: if (visible) alertBody.focusRole("cancel")
    // Taken again once the window is active, so that the focus ring shows.
    onActiveChanged: if (active && alertBody.focusedButton) alertBody.focusRole(alertBody.focusedButton.role)
    onRejected: {
        const cancel = buttonOf("cancel")
        if (cancel)
            cancel.triggered()
    }

    content: [
        AlertBody {
            id: alertBody
            title: alert.title
            message: alert.message
            buttons: alert.buttons
            onPressed: button => alert.press(button)
        },
        Shortcut {
            sequences: ["Return", "Enter"]
            context: Qt.WindowShortcut
            enabled: alert.buttonOf("default") !== null || alertBody.focusedButton !== null
            onActivated: alert.press(alert.buttonOf("default") || alertBody.focusedButton)
        }
    ]
}
