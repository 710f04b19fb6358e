import QtQuick
import QtQuick.Controls
import Tessalo

// A stand-in for the welcome screen until it is built.
Item {
    Label {
        anchors.centerIn: parent
        text: "WelcomeView"
    }
}
