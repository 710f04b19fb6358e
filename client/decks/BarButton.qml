import QtQuick
import QtQuick.Controls
import Tessalo

// A page bar's button: a symbol, with or without its text, on no fill of its own until pressed.
ToolButton {
    id: control

    property string symbol
    property string tip: text

    icon.source: Theme.iconSource(symbol, Theme.ink)
    icon.width: 14
    icon.height: 14
    icon.color: "transparent"
    spacing: 4
    font: Theme.sans(14, Font.Medium)
    palette.buttonText: Theme.ink
    Accessible.name: text
    ToolTip.visible: hovered
    ToolTip.text: tip

    background: Rectangle {
        implicitWidth: 36
        implicitHeight: 36
        radius: 8
        color: control.down ? Theme.hairSoft : "transparent"
        FocusRing { target: parent; shown: control.activeFocus }
    }
}
