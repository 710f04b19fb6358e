import QtQuick
import Tessalo

// A stand-in for the welcome screen until it is built.
Item {
    Text {
        anchors.centerIn: parent
        font: Theme.sans(15)
        color: Theme.ink2
        text: "WelcomeView"
    }
}
