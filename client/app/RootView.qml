import QtQuick
import QtQuick.Controls
import Tessalo

// The main window's content: the settings page, the loading indicator, the failure view, the
// deck list or the welcome screen, as the root model says. Its background moves the window.
Item {
    id: root

    required property RootModel model

    width: 860
    height: 640

    // Plain paint: the background takes no clicks, so drags and double-clicks on it reach the window.
    Rectangle {
        anchors.fill: parent
        color: Theme.desk
    }

    Loader {
        id: content
        objectName: "walk.content"
        // What the walks read: the content shown.
        property string text
        property bool switching: false
        // Below the keyring notice while it shows, so it hides nothing of the screen.
        anchors.top: keyringNotice.visible ? keyringNotice.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        function componentFor(word) {
            switch (word) {
            case "settings": return settingsPage
            case "loading": return loading
            case "failed": return failure
            case "deckList": return deckList
            default: return welcome
            }
        }
        // Creating a screen can wait on the keyring, and the events handled meanwhile may change
        // what the model wants; a change that arrives then is followed once the creation is over,
        // not inside it, where the Loader would drop it.
        function follow() {
            if (switching) return
            switching = true
            while (text !== root.model.content) {
                const word = root.model.content
                sourceComponent = componentFor(word)
                text = word
            }
            switching = false
        }

        Connections {
            target: root.model
            function onContentChanged() { content.follow() }
        }
        Component.onCompleted: follow()
    }

    Component {
        id: settingsPage
        SettingsWindowView {
            objectName: "walk.settings"
            store: CurrentStore.store
            accountPane: Component { AccountCards {} }
            signInView: Component { SignInView {} }
            signOutView: Component { SignOutSheet {} }
            exportRow: Component { ExportEverythingRow {} }
        }
    }

    Component {
        id: loading
        Item {
            Column {
                anchors.centerIn: parent
                spacing: 14
                WorkingIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    implicitWidth: 32
                    implicitHeight: 32
                    tint: Theme.ink2
                    running: true
                }
                Text {
                    objectName: "walk.loadingText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, 420)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: root.model.loadingText
                    font: Theme.sans(13)
                    color: Theme.ink2
                }
            }
        }
    }

    Component {
        id: failure
        FailureView {
            model: root.model
        }
    }

    Component {
        id: deckList
        DeckListView {}
    }

    Component {
        id: welcome
        WelcomeView {
            preferences: root.model.preferences
        }
    }

    WindowDrag {}

    // Over whatever shows: the keyring did not say whether this computer is signed in.
    Rectangle {
        id: keyringNotice
        objectName: "walk.keyringNotice"
        visible: root.model.keyringNotice !== ""
        anchors.top: parent.top
        anchors.topMargin: 14
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 600)
        height: noticeColumn.implicitHeight + 28
        radius: 10
        color: Theme.card
        border.color: Theme.hair
        border.width: 1

        Column {
            id: noticeColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font: Theme.sans(13)
                color: Theme.ink
                text: root.model.keyringNotice
            }
            Row {
                spacing: 10
                LedgerButton {
                    objectName: "walk.keyringAgain"
                    text: "Ask the Keyring Again"
                    onClicked: root.model.askKeyringAgain()
                }
                LedgerButton {
                    objectName: "walk.keyringDismiss"
                    quiet: true
                    text: "Dismiss"
                    onClicked: root.model.dismissKeyringNotice()
                }
            }
        }
    }

    // The sign-in and account-creation sheets, asked for by any screen through PairingRequest; each
    // closes when the user leaves it or the store has taken the sign-in over.
    Component {
        id: signInComponent
        SignInView {}
    }

    Component {
        id: createComponent
        CreateAccountView {}
    }

    DeckSheet {
        id: createSheet
        objectName: "createSheet"
        transientParent: root.Window.window
        onVisibleChanged: if (!visible) root.model.creating = false
    }

    DeckSheet {
        id: signInSheet
        objectName: "signInSheet"
        transientParent: root.Window.window
        onVisibleChanged: if (!visible) root.model.pairing = false
    }

    Connections {
        target: root.model
        function onPairingChanged() {
            if (root.model.pairing && !signInSheet.visible) signInSheet.show(signInComponent)
            else if (!root.model.pairing && signInSheet.visible) signInSheet.reject()
        }
        function onCreatingChanged() {
            if (root.model.creating && !createSheet.visible) createSheet.show(createComponent)
            else if (!root.model.creating && createSheet.visible) createSheet.reject()
        }
    }

    Component.onCompleted: {
        root.model.start()
        if (root.model.pairing) signInSheet.show(signInComponent)
    }
}
