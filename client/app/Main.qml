import QtQuick
import QtQuick.Controls
import Tessalo

// The main window: the menus and the root view. Placed where the user left it once it exists.
ApplicationWindow {
    id: window

    objectName: "main"
    title: "Tessalo"
    width: 860
    height: 640
    visible: false
    color: Theme.desk

    menuBar: AppMenus {}

    RootView {
        anchors.fill: parent
    }

    Component.onCompleted: {
        WindowPlaces.placeAndWatch(window, "main")
        window.visible = true
    }
}
