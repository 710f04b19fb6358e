import QtQuick
import Tessalo

// The product's mark with its name beside it, on one line at its natural size.
Row {
    id: lockup

    property real mark: 22
    property real size: 18

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: "Tessalo"

    Mark {
        anchors.verticalCenter: parent.verticalCenter
        width: lockup.mark
        height: lockup.mark
    }

    Text {
        objectName: "name"
        anchors.verticalCenter: parent.verticalCenter
        text: "Tessalo"
        font.family: Theme.sans(lockup.size, Font.DemiBold).family
        font.weight: Theme.sans(lockup.size, Font.DemiBold).weight
        font.pixelSize: lockup.size
        font.letterSpacing: lockup.size * -0.02
        color: Theme.ink
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        Accessible.ignored: true
    }
}
