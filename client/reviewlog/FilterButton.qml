import QtQuick
import QtQuick.Templates as T
import Tessalo

// One rating filter of the review log: the whole rounded box takes clicks; the current one is lit.
T.Button {
    id: control

    property bool current: false

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 40
    checkable: false
    Accessible.role: Accessible.RadioButton
    Accessible.checked: current
    Accessible.name: text

    contentItem: Text {
        id: label
        text: control.text
        font: Theme.sans(14, Font.DemiBold)
        color: control.current ? Theme.moss : Theme.ink2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 7
        color: control.current ? Theme.mossSoft : (control.down ? CardBox.card2 : Theme.card)
        border.width: 1
        border.color: control.current ? Qt.rgba(Theme.moss.r, Theme.moss.g, Theme.moss.b, 0.45) : Theme.hair

        FocusRing {
            target: parent
            shown: control.activeFocus
        }
    }
}
