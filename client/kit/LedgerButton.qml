import QtQuick
import QtQuick.Templates as T
import Tessalo

// The upper-case, ink-filled (or quiet, ruled) button of the load-failure view.
T.Button {
    id: control

    property bool quiet: false
    property bool compact: false
    // The button's least width; 0 for none.
    property real minimumWidth: 0

    readonly property color textColor: quiet ? (down ? Theme.moss : Theme.ink) : Theme.paper

    leftPadding: compact ? 12 : 18
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: Math.max(minimumWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(compact ? 36 : 44, implicitContentHeight)
    font.family: Theme.mono(12, Font.Medium).family
    font.weight: Theme.mono(12, Font.Medium).weight
    font.pixelSize: 12
    font.letterSpacing: 1.2
    font.capitalization: Font.AllUppercase
    opacity: enabled ? 1 : 0.45

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.textColor
        textFormat: Text.PlainText
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }

    background: Rectangle {
        radius: 3
        color: control.quiet ? "transparent" : (control.down ? Theme.moss : Theme.ink)
        border.width: control.quiet ? 1 : 0
        border.color: control.down ? Theme.moss : Theme.rule
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }

        FocusRing {
            target: parent
            shown: control.activeFocus
        }
    }
}
