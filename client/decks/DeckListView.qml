import QtQuick
import QtQuick.Controls
import Tessalo

// The main window's deck list: the navigation stack, and the new-deck and import sheets.
Item {
    id: view

    readonly property var rootActions: ({
        newDeck: function () { sheet.show(newDeckComponent) },
        importDeck: function () { sheet.show(importComponent) },
        account: function () { AccountView.show() },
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
        DeckEditorView {}
    }

    Component {
        id: importComponent
        ImportView {}
    }

    DeckSheet {
        id: sheet
        objectName: "deckListSheet"
        transientParent: view.Window.window
        onAccepted: if (stack.depth === 1) stack.currentItem.focusDecks()
    }
}
