import QtQuick
import QtQuick.Controls
import Tessalo

// The menu bar in Linux order: File, View, Window, Help.
MenuBar {
    id: bar

    // Ctrl+Q: the window decides, since it may have to ask first.
    signal quitRequested()

    MenuModel {
        id: menus
    }

    Menu {
        title: "&File"

        Action {
            text: "Export Everything…"
            shortcut: "Shift+Ctrl+E"
            onTriggered: menus.exportEverything()
        }
        MenuSeparator {}
        Action {
            text: "Settings…"
            shortcut: "Ctrl+,"
            onTriggered: menus.settings()
        }
        MenuSeparator {}
        Action {
            text: "Quit"
            shortcut: "Ctrl+Q"
            onTriggered: bar.quitRequested()
        }
    }

    Menu {
        title: "&View"

        Action {
            text: "Review Log"
            shortcut: "Ctrl+L"
            onTriggered: menus.reviewLog()
        }
        Action {
            text: "Sync Now"
            shortcut: "Ctrl+R"
            enabled: menus.syncEnabled
            onTriggered: menus.syncNow()
        }
    }

    Menu {
        title: "&Window"

        Action {
            text: "Tessalo"
            shortcut: "Ctrl+0"
            onTriggered: menus.showMain()
        }
    }

    Menu {
        title: "&Help"

        Action {
            text: "Tessalo Website"
            onTriggered: menus.openWebsite()
        }
        Action {
            text: "Tessalo Support"
            onTriggered: menus.openSupport()
        }
        MenuSeparator {}
        MenuItem {
            text: menus.updateItemTitle
            enabled: menus.updateItemEnabled
            visible: menus.updateItemShown
            height: visible ? implicitHeight : 0
            onTriggered: menus.update()
        }
        Action {
            text: "About Tessalo"
            onTriggered: menus.about()
        }
    }
}
