import QtQuick
import QtQuick.Controls
import Tessalo

// The main window's deck list: the navigation stack, and the new-deck and import sheets.
Item {
    id: view

    readonly property var rootActions: ({
        newDeck: function () { sheet.content = newDeckComponent; sheet.open() },
        importDeck: function () { sheet.content = importComponent; sheet.open() },
        account: function () { SettingsWindowController.showPane("account") },
        settings: function () { SettingsWindowController.showPane("general") },
        reviewLog: function () {},
        priorities: function () {}
    })

    DeckStackView {
        id: stack
        objectName: "deckStack"
        anchors.fill: parent
        rootActions: view.rootActions
    }

    Component {
        id: newDeckComponent
        DeckEditorView { onDone: sheet.close() }
    }

    Component {
        id: importComponent
        ImportView { onDone: sheet.close() }
    }

    DeckSheet {
        id: sheet
        objectName: "deckListSheet"
    }
}
