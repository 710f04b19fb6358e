import QtQuick
import Tessalo

// Asked before quitting when answers or changes could not be written: try again, stay (the
// focused button, and Escape), or quit and lose them.
Alert {
    id: alert

    required property QuitGuard guard
    readonly property bool asking: guard.asking

    objectName: "quitAlert"
    title: guard.title
    message: guard.message

    onAskingChanged: if (asking) open()

    AlertButton {
        objectName: "walk.quitStay"
        text: "Cancel"
        role: "cancel"
        onTriggered: alert.guard.stay()
    }
    AlertButton {
        objectName: "walk.quitAnyway"
        text: "Quit Anyway"
        role: "destructive"
        onTriggered: alert.guard.quitAnyway()
    }
    AlertButton {
        objectName: "walk.quitTryAgain"
        text: "Try Again"
        onTriggered: alert.guard.tryAgain()
    }
}
