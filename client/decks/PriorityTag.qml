import QtQuick
import Tessalo

// "Priority" or "Priority, after" beside a deck's name.
Rectangle {
    property alias text: label.text

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    baselineOffset: label.y + label.baselineOffset
    radius: 4
    color: Theme.mossSoft

    Text {
        id: label
        anchors.centerIn: parent
        font: Theme.sans(11.5, Font.DemiBold)
        color: Theme.moss
    }
}
