// The card editor's delete confirmation for the card the row names.
import Tessalo

Alert {
    id: alert
    property alias deckId: editor.deckId
    property alias cardId: editor.cardId
    property CardEditorModel editor: CardEditorModel {
        id: editor
        store: CurrentStore.store
        Component.onCompleted: loadIfNeeded()
    }
    title: editor.deleteTitle
    message: "Their reviews stay in the log."
    AlertButton { text: editor.deleteButton; role: "destructive" }
    AlertButton { text: "Keep It"; role: "cancel" }
}
