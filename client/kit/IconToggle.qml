import QtQuick
import QtQuick.Templates as T
import Tessalo

// A titled round symbol that shows whether something is on. It never flips itself: a click emits
// `clicked`, and the owner of `isOn` changes it.
T.AbstractButton {
    id: control

    property string title
    property string systemImage
    property bool isOn: false

    padding: 0
    rightPadding: 4
    spacing: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight)
    font: Theme.sans(15, Font.Medium)
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: isOn ? "On" : "Off"
    Accessible.checkable: true
    Accessible.checked: isOn

    contentItem: Row {
        spacing: control.spacing

        Rectangle {
            id: disc
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: control.isOn ? Theme.moss : Theme.card
            border.width: 1
            border.color: control.isOn ? "transparent" : CardBox.outline
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

            Icon {
                anchors.centerIn: parent
                name: control.isOn ? control.systemImage + ".fill" : control.systemImage
                color: control.isOn ? CardBox.onMoss : Theme.ink
                size: 22
            }

            FocusRing {
                target: disc
                shown: control.activeFocus
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            font: control.font
            color: Theme.ink
            textFormat: Text.PlainText
            maximumLineCount: 1
        }
    }
}
