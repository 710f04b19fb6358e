import QtQuick
import QtQuick.Templates as T
import Tessalo

// The speak button at the card box's top trailing corner: reads the side in view aloud, and
// stops whatever is being read while the speaker speaks.
T.AbstractButton {
    id: control

    required property SpeechControls controls

    objectName: "walk.study.speak"
    visible: controls.speakShown
    implicitWidth: 44
    implicitHeight: 44
    padding: 4
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: controls.speakLabel

    onClicked: controls.press()

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.controls.speakSymbol
            color: control.controls.speaking ? Theme.moss : Theme.muted
            size: 22
        }
    }

    background: Rectangle {
        radius: 8
        color: control.down ? Theme.hairSoft : "transparent"
        FocusRing {
            target: parent
            shown: control.activeFocus
        }
    }
}
