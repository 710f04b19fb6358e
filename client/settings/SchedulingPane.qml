import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The Scheduling pane: on this computer the retention, the new cards a day and the fit; signed in,
// the server's values and the way to its settings.
SettingsPage {
    id: pane

    property Store store: null
    readonly property SchedulingPaneModel model: SchedulingPaneModel {
        store: pane.store
        actions: pane.actions
    }

    SettingsCard {
        visible: !pane.model.signedIn
        title: "Retention"

        SettingRow {
            title: "Target retention"
            detail: "How often you want to remember a card when it comes up. 90% is the usual answer; higher means more reviews."

            NumberField {
                objectName: "walk.retention"
                name: "Target retention"
                low: 70
                high: 98
                unit: "%"
                value: pane.model.retention
                onCommitted: (value) => pane.model.commitRetention(value)
            }
        }
        PhoneRule {}
        SettingRow {
            title: "New cards a day"
            detail: "Unseen cards each deck brings in a day, oldest first. 20 is usual; 0 pauses them."

            NumberField {
                objectName: "walk.newPerDay"
                name: "New cards a day"
                low: 0
                high: 9999
                value: pane.model.newPerDay
                onCommitted: (value) => pane.model.commitNewPerDay(value)
            }
        }
    }

    SettingsCard {
        visible: !pane.model.signedIn
        title: "Fitting"
        note: "FSRS is the scheduling algorithm: it decides when each card comes back."

        SettingRow {
            objectName: "fitRow"
            title: pane.model.fitTitle
            detail: pane.model.fitDetail

            Item {
                visible: pane.model.fitting
                implicitWidth: 172
                implicitHeight: 36
                WorkingIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    tint: Theme.ink2
                    running: parent.visible
                }
            }
            SettingsButton {
                objectName: "walk.fitNow"
                visible: pane.model.fitButton.length > 0
                text: pane.model.fitButton
                onClicked: pane.model.fitNow()
            }
        }
    }

    SettingsCard {
        visible: pane.model.signedIn
        title: "Scheduling"
        note: "FSRS, the algorithm that decides when each card comes back, uses the server's fit here, so every device agrees."

        SettingRow {
            title: pane.model.fitTitle
            detail: pane.model.serverDetail

            ColumnLink {
                title: "Scheduling on the Web"
                url: pane.model.webSchedulingURL
            }
        }
        PhoneRule {}
        SettingRow {
            objectName: "serverNewPerDay"
            title: "New cards a day"
            detail: pane.model.newCardsDetail
        }
    }
}
