import QtQuick
import QtQuick.Layouts
import Tessalo

// A wide primary button whose title carries the Space key cap ("Show Answer", "Continue").
BoxButton {
    id: button

    property string title

    kind: "primary"
    size: "large"
    stretch: true
    implicitHeight: 60
    focusPolicy: Qt.NoFocus
    text: title
    Accessible.name: title

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                font: Theme.sans(16, Font.DemiBold)
                color: CardBox.onMoss
            }
            KeyCap {
                anchors.verticalCenter: parent.verticalCenter
                key: "Space"
                tint: CardBox.onMoss
            }
        }
    }
}
