import QtQuick
import QtQuick.Controls
import Tessalo

// The main window's content: the settings page, the loading indicator, the failure view, the
// deck list or the welcome screen, as the root model says. Its background moves the window.
Item {
    id: root

    RootModel {
        id: model
    }

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (model.content) {
            case "settings": return settingsPage
            case "loading": return loading
            case "failed": return failure
            case "deckList": return deckList
            default: return welcome
            }
        }
    }

    Component {
        id: settingsPage
        SettingsWindowView {}
    }

    Component {
        id: loading
        Item {
            Column {
                anchors.centerIn: parent
                spacing: 14
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: true
                }
                Label {
                    text: model.loadingText
                    font: Theme.sans(13)
                    color: Theme.ink2
                }
            }
        }
    }

    Component {
        id: failure
        FailureView {
            model: model
        }
    }

    Component {
        id: deckList
        DeckListView {}
    }

    Component {
        id: welcome
        WelcomeView {}
    }

    WindowDrag {}

    Connections {
        target: model
        function onAppearanceChanged() {
            Theme.applyAppearance(model.appearance)
        }
    }

    Component.onCompleted: {
        Theme.applyAppearance(model.appearance)
        model.start()
    }
}
