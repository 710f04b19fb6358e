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
    // A form that scrolls may be made smaller than it opens, down to its own minimum.
    minimumWidth: loader.item && loader.item.minimumSize !== undefined ? loader.item.minimumSize.width : body.implicitWidth
    minimumHeight: loader.item && loader.item.minimumSize !== undefined ? loader.item.minimumSize.height
                                                                         : body.implicitHeight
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
