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
    // The settings page never lays itself out smaller than this.
    minimumWidth: SettingsWindowController.state.presented ? 780 : 0
    minimumHeight: SettingsWindowController.state.presented ? 540 + (menuBar ? menuBar.implicitHeight : 0) : 0

    menuBar: AppMenus {
        onQuitRequested: quitGuard.quit()
    }

    RootView {
        anchors.fill: parent
        model: RootModel {}
    }

    // Nothing unsaved goes with the window without a word.
    QuitGuard {
        id: quitGuard
    }

    QuitAlert {
        guard: quitGuard
        transientParent: window
    }

    onClosing: close => {
        close.accepted = quitGuard.mayClose()
    }

    Component.onCompleted: {
        WindowPlaces.placeAndWatch(window, "main")
        window.visible = true
    }
}
