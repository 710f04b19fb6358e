import QtQuick
import Tessalo

// The card editor as the deck page opens it: a modal window over the main window, "New Card" or
// "Edit Card". It says `done` after Save, Cancel (Escape) or Delete.
Sheet {
    id: view

    property string deckId
    // Empty for a new card.
    property string cardId
    readonly property alias editor: body.model
    signal done()

    title: body.model.title
    onRejected: view.done()

    CardEditor {
        id: body
        focus: true
        deckId: view.deckId
        cardId: view.cardId
        onDone: view.accept()
    }
    onAccepted: view.done()
}
