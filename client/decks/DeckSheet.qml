import QtQuick
import Tessalo

// The kit's sheet holding one form: `form` made with `properties`, titled by the form's `title`
// when it has one. It closes when the form says it is done, or on Escape.
Sheet {
    id: sheet

    property Component form
    property var properties: ({})

    function show(component, values) {
        form = component
        properties = values || {}
        open()
    }

    title: loader.item && loader.item.title !== undefined ? loader.item.title : ""
    onVisibleChanged: if (!visible) form = null

    Loader {
        id: loader
        // Made before the sheet shows, so that it opens at its size.
        active: sheet.form !== null
        focus: true
        sourceComponent: sheet.form
        onLoaded: {
            for (const key in sheet.properties) item[key] = sheet.properties[key]
            item.forceActiveFocus()
        }
        Connections {
            target: loader.item
            ignoreUnknownSignals: true
            function onDone() { sheet.accept() }
        }
    }
}
