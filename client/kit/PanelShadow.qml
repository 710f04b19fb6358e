import QtQuick
import Tessalo

// The soft shadow under a panel that floats over the page (a menu, a popover): laid under the
// panel's rounded rectangle (anchors.fill and z -1), it fades out over `reach` beyond its edge and
// falls a little lower than the panel. Rings of growing size, each faint, stack to a fade without
// a blur effect; the panel covers the part under itself.
Item {
    id: shadow

    property real radius: 8
    property int reach: 14
    property real drop: 4
    // Where the rings all overlap, at the panel's edge. A dark page needs more to show it.
    readonly property real strength: Theme.dark ? 0.55 : 0.2

    Accessible.ignored: true

    Repeater {
        model: shadow.reach
        Rectangle {
            required property int index
            x: -index
            y: -index + shadow.drop
            width: shadow.width + 2 * index
            height: shadow.height + 2 * index
            radius: shadow.radius + index
            // Each ring adds its share; the sum falls off evenly from the edge outwards.
            color: Qt.rgba(0, 0, 0, 1 - Math.pow(1 - shadow.strength, 1 / shadow.reach))
            antialiasing: true
        }
    }
}
