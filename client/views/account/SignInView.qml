import QtQuick
import QtQuick.Controls
import Tessalo

// A stand-in for the sign in screen until it is built.
Item {
    Label {
        anchors.centerIn: parent
        text: "SignInView"
    }
}
