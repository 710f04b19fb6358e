import QtQuick
import Tessalo

// The page's sheet for a view the shell hands in: it closes when the view says it is done (its
// model's `succeeded`, or its own `done`), or on Escape.
Sheet {
    id: sheet

    property Component form: null

    Loader {
        id: loader
        active: sheet.visible && sheet.form !== null
        focus: true
        sourceComponent: sheet.form
        onLoaded: item.forceActiveFocus()

        Connections {
            target: loader.item
            ignoreUnknownSignals: true
            function onDone() { sheet.accept() }
        }
        Connections {
            target: loader.item && loader.item.model !== undefined ? loader.item.model : null
            ignoreUnknownSignals: true
            function onSucceeded() { sheet.accept() }
        }
    }
}
