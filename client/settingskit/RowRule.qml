import QtQuick
import QtQuick.Layouts
import Tessalo

// The hairline between two rows of a card: it starts under the row titles and runs to the edge.
Rectangle {
    Layout.fillWidth: true
    Layout.leftMargin: 18
    implicitHeight: 1
    color: Theme.hairSoft
}
