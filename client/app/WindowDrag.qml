import QtQuick
import Tessalo

// Dragging the background of its item moves the window: through the window manager when there is
// one, else by following the pointer. Never in full screen; never a drag some control has taken.
DragHandler {
    id: drag

    property bool following: false
    property point windowStart
    property point pointerStart
    readonly property Window window: parent ? parent.Window.window : null

    target: null
    dragThreshold: 3
    grabPermissions: PointerHandler.TakeOverForbidden

    function pointer() {
        return Qt.point(window.x + centroid.scenePosition.x, window.y + centroid.scenePosition.y)
    }

    onActiveChanged: {
        following = false
        if (!active || !window || window.visibility === Window.FullScreen)
            return
        if (window.startSystemMove())
            return
        following = true
        windowStart = Qt.point(window.x, window.y)
        pointerStart = pointer()
    }
    onCentroidChanged: {
        if (!active || !following)
            return
        const now = pointer()
        window.x = windowStart.x + now.x - pointerStart.x
        window.y = windowStart.y + now.y - pointerStart.y
    }
}
