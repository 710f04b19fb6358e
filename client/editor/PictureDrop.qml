import QtQuick
import Tessalo

// Takes a picture dragged onto its parent: the first item, a file on this computer or else the
// picture's data (web addresses are never fetched); a dashed outline shows while one hovers.
DropArea {
    id: area

    required property OcclusionEditorModel editor
    property real radius: 8

    onEntered: drag => {
        drag.accepted = area.editor.carriesPicture(drag.urls, drag.formats)
        area.editor.dropTargeted = drag.accepted
    }
    onExited: area.editor.dropTargeted = false
    onDropped: drop => {
        area.editor.dropTargeted = false
        const format = area.editor.pictureFormat(drop.formats)
        const data = format.length > 0 ? drop.getDataAsArrayBuffer(format) : null
        if (area.editor.takeDrop(drop.urls, data))
            drop.acceptProposedAction()
    }

    DashedOutline {
        anchors.fill: parent
        radius: area.radius
        color: Theme.moss
        visible: area.editor.dropTargeted
    }
}
