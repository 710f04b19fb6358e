import QtQuick
import QtQuick.Templates as T
import Tessalo

// The kit's vertical scroll bar: a thin rounded thumb in the ink colour, shown all the while there
// is more to scroll. Attach it to a Flickable (ScrollBar.vertical), or bind its size and position.
T.ScrollBar {
    id: bar

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    orientation: Qt.Vertical
    policy: T.ScrollBar.AlwaysOn
    active: true
    padding: 3
    visible: size < 1

    contentItem: Rectangle {
        implicitWidth: 6
        radius: 3
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, bar.pressed ? 0.5 : 0.3)
    }
}
