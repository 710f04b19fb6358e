import QtQuick
import QtQuick.Controls
import Tessalo

// A pop-up menu in the theme's colours. A menu's palette comes from the controls' own theme, not
// the application's, so without this it stays light in dark mode.
Menu {
    font: Theme.sans(14)
    palette.window: Theme.card
    palette.windowText: Theme.ink
    palette.dark: Theme.hair
    palette.mid: Theme.hair
    palette.light: Theme.desk
    palette.midlight: Theme.desk2
    palette.highlightedText: Theme.ink
}
