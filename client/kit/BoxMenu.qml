import QtQuick
import QtQuick.Controls
import Tessalo

// A pop-up menu in the theme's colours: a rounded panel with a shadow, raised off the page it
// opens over (in the dark appearance a step lighter than the cards, so it never takes the page's
// own colour), its items inset from the rounded edge. A menu's palette comes from the controls'
// own theme, not the application's, so without this it stays light in dark mode.
Menu {
    id: menu

    font: Theme.sans(14)
    padding: 5
    palette.window: Theme.dark ? CardBox.card2 : Theme.card
    palette.windowText: Theme.ink
    palette.dark: Theme.hair
    palette.mid: Theme.hair
    // The item under the pointer, and the item pressed.
    palette.light: Theme.hairSoft
    palette.midlight: Theme.hair
    palette.highlightedText: Theme.ink

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: 8
        color: menu.palette.window
        border.width: 1
        border.color: Theme.hair

        PanelShadow {
            anchors.fill: parent
            z: -1
            radius: parent.radius
        }
    }
}
