import QtQuick
import Tessalo

// The Sync pane's place on the page until its cards are built.
SettingsPage {
    property Store store: null
}
