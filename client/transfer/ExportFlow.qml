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
        onReplacingChanged: if (replacing.length > 0) replaceAlert.open()
    }

    function ask() {
        const window = run.dialogWindow()
        dialog.parentWindow = window
        dialog.modality = window ? Qt.WindowModal : Qt.ApplicationModal
        dialog.currentFolder = run.startFolder
        dialog.selectedFile = run.suggestedFile
        dialog.open()
    }

    readonly property FileChooser dialog: FileChooser {
        id: dialog
        objectName: "exportDialog"
        // The hint stands as the chooser's title: a portal's dialog has no message line.
        title: "An Anki package: open it in Anki with File > Import."
        fileMode: FileDialog.SaveFile
        nameFilters: ["Anki package (*.apkg)"]
        defaultSuffix: "apkg"
        acceptLabel: "Save"
        // Qt's own dialog asks nothing before a name that is taken, so the flow asks after it.
        options: FileDialog.DontConfirmOverwrite
        onAccepted: run.save(selectedFile, answeredByDesktop)
        onRejected: run.cancel()
    }

    readonly property Alert replaceAlert: Alert {
        objectName: "replaceExportAlert"
        transientParent: flow.host ? flow.host.Window.window : null
        title: "\u201c" + run.replacing + "\u201d already exists. Do you want to replace it?"
        message: "A file with the same name already exists in \u201c" + run.replacingFolder
                 + "\u201d. Replacing it will overwrite its current contents."
        AlertButton {
            objectName: "walk.keepChoosing"
            text: "Cancel"
            role: "cancel"
            onTriggered: run.chooseAgain()
        }
        AlertButton {
            objectName: "walk.replaceExport"
            text: "Replace"
            role: "destructive"
            onTriggered: run.replace()
        }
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
