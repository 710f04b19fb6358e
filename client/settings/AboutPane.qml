import QtQuick
import Tessalo

// The About pane's place on the page until its cards are built.
SettingsPage {
    property Store store: null
    property Component exportRow: null
}
