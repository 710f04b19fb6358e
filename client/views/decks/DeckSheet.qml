import QtQuick
import QtQuick.Controls
import Tessalo

// A sheet over the window for one form: `content` made with `properties`; it closes when the
// form says it is done, or on Escape.
Dialog {
    id: sheet

    property Component content
    property var properties: ({})

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        radius: 12
        color: Theme.desk
        border.width: 1
        border.color: Theme.hair
    }

    contentItem: Loader {
        id: loader
        active: sheet.opened || sheet.visible
        focus: true
        sourceComponent: sheet.content
        onLoaded: {
            for (const key in sheet.properties) item[key] = sheet.properties[key]
            item.forceActiveFocus()
        }
    }
    onClosed: content = null
}
