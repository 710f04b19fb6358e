import QtQuick
import QtQuick.Layouts
import Tessalo

// The About pane: which build this is, its updates, and where the collection lives.
SettingsPage {
    id: pane

    property Store store: CurrentStore.store
    // The "Export everything" row, when the export screens give one.
    property Component exportRow: null
    property UpdateControls updates: UpdateController

    AboutPaneModel {
        id: about
    }

    ProductCard {
        words: about
    }

    UpdatesCard {
        controls: pane.updates
        actions: pane.actions
    }

    SettingsCard {
        title: "Your data"
        note: about.dataNote

        Loader {
            active: pane.exportRow !== null
            visible: active
            Layout.fillWidth: true
            sourceComponent: pane.exportRow
        }

        RowRule {
            visible: pane.exportRow !== null
        }

        PathRow {
            title: "Your collection"
            detail: about.collectionDetail
            folder: about.folder
            select: about.collectionFile
        }
    }
}
