import QtQuick
import Tessalo

// The sign-in sheet's content: e-mail and password for the service's address. It says `done`
// when the user leaves with "Not Now" and when the store has taken the sign-in over.
AccountForm {
    id: view

    property Store store: CurrentStore.store
    readonly property string title: "Sign In"

    heading: "Sign in to sync"
    line: "This app already works without an account. Signing in adds syncing between your devices, the web "
          + "client, the shared catalog, and importing from Anki."
    primaryName: "walk.signIn"
    note: "Anything you already made on this device comes with you: the decks, the cards, and every review. "
          + "The copy on this device is kept either way."
    model: SignInModel {
        store: view.store
        onSucceeded: view.done()
    }

    Component.onCompleted: {
        model.open()
        focusEmail()
    }
    Component.onDestruction: model.close()
}
