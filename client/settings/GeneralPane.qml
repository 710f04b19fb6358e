import QtQuick
import QtQuick.Layouts
import Tessalo

// The General pane: the appearance, and where windows open.
SettingsPage {
    id: pane

    property Store store: null
    readonly property GeneralPaneModel model: GeneralPaneModel {
        actions: pane.actions
    }

    SettingsCard {
        title: "Appearance"

        SettingRow {
            title: "Windows and menus"
            detail: "Match Computer follows the computer's own light or dark setting."

            SettingsSegmented {
                objectName: "walk.appearance"
                name: "Appearance"
                implicitWidth: 236
                options: [{ title: "Match Computer", value: "system" },
                          { title: "Light", value: "light" },
                          { title: "Dark", value: "dark" }]
                selection: pane.model.appearance
                onPicked: (value) => pane.model.chooseAppearance(value)
            }
        }
    }

    SettingsCard {
        title: "Windows"
        note: "Double-click a window's empty top strip to put just that one back in the middle."

        SwitchRow {
            objectName: "rememberMain"
            title: "Remember where the main window goes"
            detail: "It opens where you left it, on each display. Off, it opens in the middle."
            checked: pane.model.rememberMain
            onFlipped: (on) => pane.model.setRememberMain(on)
        }
        RowRule {}
        SwitchRow {
            objectName: "rememberOthers"
            title: "Remember where the update window goes"
            detail: "It opens where you left it. Off, in the middle."
            checked: pane.model.rememberOthers
            onFlipped: (on) => pane.model.setRememberOthers(on)
        }
        RowRule {}
        SettingRow {
            objectName: "putBackRow"
            title: "Put All Windows Back in the Middle"
            detail: pane.model.putBackDetail

            SettingsButton {
                objectName: "walk.putBack"
                text: "Put Back"
                onClicked: pane.model.putBack()
            }
        }
    }
}
