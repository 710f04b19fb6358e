import QtQuick
import QtQuick.Dialogs
import QtQuick.Window
import Tessalo

// The export flow a screen hosts: one run at a time of its model, the save dialog while the model
// waits for a destination, and the alert when a run failed. The screen starts runs through
// `model` and reads `model.running`; `host` is an item of the screen, for its window.
QtObject {
    id: flow

    property Item host
    property alias store: run.store
    readonly property ExportFlowModel model: ExportFlowModel {
        id: run
        onChoosingChanged: if (choosing) flow.ask()
        onFailureChanged: if (failure.length > 0) alert.open()
    }

    function ask() {
        const window = run.dialogWindow()
        dialog.parentWindow = window
        dialog.modality = window ? Qt.WindowModal : Qt.ApplicationModal
        dialog.currentFolder = run.startFolder
        dialog.selectedFile = run.suggestedFile
        dialog.open()
    }

    readonly property FileDialog dialog: FileDialog {
        id: dialog
        objectName: "exportDialog"
        // The dialog has no message line: the hint is its title.
        title: "An Anki package: open it in Anki with File > Import."
        fileMode: FileDialog.SaveFile
        nameFilters: ["Anki package (*.apkg)"]
        defaultSuffix: "apkg"
        acceptLabel: "Save"
        onAccepted: run.save(selectedFile)
        onRejected: run.cancel()
    }

    readonly property Alert alert: Alert {
        id: alert
        objectName: "exportAlert"
        transientParent: flow.host ? flow.host.Window.window : null
        title: "Could Not Export"
        message: run.failure
        AlertButton {
            text: "OK"
            role: "cancel"
            onTriggered: run.dismissFailure()
        }
    }
}
