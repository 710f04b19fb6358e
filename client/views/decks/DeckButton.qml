import QtQuick
import QtQuick.Controls
import Tessalo

// A boxed button of the deck screens: primary (moss) or secondary (card), regular or small.
Button {
    id: button

    property bool primary: false
    property bool small: false
    // A button that removes something: drawn in the alarm colour.
    property bool destructive: false

    implicitHeight: small ? 32 : 40
    leftPadding: small ? 12 : 18
    rightPadding: small ? 12 : 18
    font: Theme.sans(small ? 13 : 14, Font.DemiBold)
    opacity: enabled ? 1 : 0.45
    scale: down ? 0.98 : 1
    Accessible.name: text

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.primary || button.destructive ? CardBox.onMoss : Theme.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 8
        color: button.destructive ? Theme.again
               : button.primary ? (button.down ? Theme.mossHi : Theme.moss)
               : (button.down ? CardBox.card2 : Theme.card)
        border.width: button.primary || button.destructive ? 0 : 1
        border.color: Theme.hair

        FocusRing {
            shown: button.visualFocus
            radius: 10
        }
    }
}
