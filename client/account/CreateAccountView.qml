import QtQuick
import Tessalo

// The account-creation sheet's content: e-mail and a new password, sent with a sign-up start the
// sheet fetched on opening. It says `done` on "Not Now" and once the new account is signed in.
AccountForm {
    id: view

    property Store store: CurrentStore.store
    readonly property string title: "Create Account"

    heading: "Create your account"
    line: "One account keeps your decks in sync between your devices and the web, and opens the shared catalog."
    primaryName: "walk.createAccount"
    passwordHint: "At least 8 characters."
    minimumHeight: 520
    note: model.siteNote
    model: CreateAccountModel {
        store: view.store
        onSucceeded: view.done()
    }

    Component.onCompleted: {
        model.open()
        focusEmail()
    }
    Component.onDestruction: model.close()
}
