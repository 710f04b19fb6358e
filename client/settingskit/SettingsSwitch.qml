import QtQuick
import QtQuick.Templates as T
import Tessalo

// The settings on/off switch: a 44 × 26 track with a 20 pt knob. It shows `checked` and, when the
// user clicks the track or presses Space, asks for the other value through `flipped`; the owner
// stores it and the switch follows. Only while enabled does it take clicks, Space or Tab.
T.AbstractButton {
    id: control

    // The user asked for `on`.
    signal flipped(bool on)

    padding: 0
    implicitWidth: 44
    implicitHeight: 26
    focusPolicy: enabled ? Qt.TabFocus : Qt.NoFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: checked ? "On" : "Off"
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.description: checked ? qsTr("on") : qsTr("off")
    Accessible.onToggleAction: if (enabled) flipped(!checked)

    onClicked: flipped(!checked)

    background: Rectangle {
        id: track
        objectName: "track"
        radius: height / 2
        opacity: control.enabled ? 1 : 0.4
        color: control.checked ? Theme.moss : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
        border.width: 1
        border.color: control.checked ? "transparent" : CardBox.outline
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

        // The knob's shadow: 0.6 down, its edge softened by a fainter ring.
        Rectangle {
            x: knob.x - 0.6
            y: knob.y
            width: knob.width + 1.2
            height: knob.height + 1.2
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.08)
        }
        Rectangle {
            x: knob.x
            y: knob.y + 0.6
            width: knob.width
            height: knob.height
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.2)
        }
        Rectangle {
            id: knob
            objectName: "knob"
            x: control.checked ? track.width - width - 3 : 3
            y: 3
            width: 20
            height: 20
            radius: 10
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, control.checked ? 0 : 0.2)
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
    }

    // 2 wide, 3.5 outside the track: 51 × 33.
    Rectangle {
        objectName: "focusRing"
        x: -3.5
        y: -3.5
        width: control.width + 7
        height: control.height + 7
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.moss
        visible: control.activeFocus && KeyboardUse.active
    }
}
