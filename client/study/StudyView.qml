import QtQuick
import Tessalo

// The study session as the deck browser opens it in a window of its own: one deck, or the
// priority decks of a mixed session.
StudyScreen {
    id: view

    property var priorityDeckNames: []
    signal finished()

    store: CurrentStore.store
    onCloseRequested: finished()
}
