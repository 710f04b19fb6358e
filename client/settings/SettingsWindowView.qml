import QtQuick
import QtQuick.Layouts
import Tessalo

// A stand-in for the settings page until it is built: the Account pane's content with its two
// sheets, the pane's word and the way back.
Item {
    id: page

    readonly property SettingsWindowState state: SettingsWindowController.state
    // What the shell hands the page: the Account pane's content and its two sheets' contents.
    property Component accountPane: null
    property Component signInView: null
    property Component signOutView: null

    SettingsActions {
        id: actions
        target: page.state
    }

    SettingsPage {
        anchors.fill: parent
        anchors.bottomMargin: 64
        visible: page.state.pane === "account"
        actions: actions
        Loader {
            Layout.fillWidth: true
            active: page.state.pane === "account"
            sourceComponent: page.accountPane
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 12
        Text {
            objectName: "walk.settingsPane"
            anchors.horizontalCenter: parent.horizontalCenter
            font: Theme.sans(15)
            color: Theme.ink2
            text: "SettingsWindowView: " + page.state.pane
        }
        BoxButton {
            objectName: "walk.settingsDone"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Done"
            onClicked: SettingsWindowController.close()
        }
    }

    DeckSheet {
        id: signInSheet
        transientParent: page.Window.window
        onVisibleChanged: if (!visible) page.state.signingIn = false
    }

    DeckSheet {
        id: signOutSheet
        transientParent: page.Window.window
        onVisibleChanged: if (!visible) page.state.signingOut = false
    }

    Connections {
        target: page.state
        function onSigningInChanged() {
            if (page.state.signingIn && page.signInView) signInSheet.show(page.signInView)
            else if (!page.state.signingIn && signInSheet.visible) signInSheet.reject()
        }
        function onSigningOutChanged() {
            if (page.state.signingOut && page.signOutView) signOutSheet.show(page.signOutView)
            else if (!page.state.signingOut && signOutSheet.visible) signOutSheet.reject()
        }
    }
}
