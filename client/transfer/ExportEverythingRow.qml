import QtQuick
import QtQuick.Controls
import Tessalo

// The About pane's "Export everything" row: Export… runs the export of the whole collection, as
// does the menu's Export Everything…; the button shows it working, taking no presses, while the
// run lasts.
SettingRow {
    id: row

    property Store store: CurrentStore.store

    title: "Export everything"
    detail: rowModel.detail
    markup: false

    ExportEverythingRowModel {
        id: rowModel
        store: row.store
        flow: exportFlow.model
    }

    SettingsButton {
        id: button
        objectName: "walk.exportEverything"
        kind: "secondary"
        text: exportFlow.model.running ? "" : "Export\u2026"
        busy: exportFlow.model.running
        enabled: !exportFlow.model.running
        onClicked: exportFlow.model.exportEverything()
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: rowModel.helpText

        WorkingIndicator {
            objectName: "exportWorking"
            anchors.centerIn: parent
            width: 18
            height: 18
            tint: Theme.ink2
            running: exportFlow.model.running
            visible: running
        }
    }

    ExportFlow {
        id: exportFlow
        host: row
        store: row.store
    }
}
