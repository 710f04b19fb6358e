import QtQuick
import Tessalo

// A settings pane on the desk it sits on in the settings page, with the properties a row gives it.
Rectangle {
    id: host

    property url pane
    property var paneProperties: ({})

    color: Theme.desk

    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(host.pane, host.paneProperties)
    }
}
