import QtQuick
import Tessalo

// A stand-in for the sign in screen until it is built.
Item {
    Text {
        anchors.centerIn: parent
        font: Theme.sans(15)
        color: Theme.ink2
        text: "SignInView"
    }
}
