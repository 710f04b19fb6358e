import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tessalo

// The bold command of the card editor: bolds the selected words of the marked field focused last.
// It never takes the focus, so that field keeps its selection; Ctrl+B does the same.
T.Button {
    id: control

    property BoldTarget bold: null

    text: "Bold"
    focusPolicy: Qt.NoFocus
    font: Theme.sans(14, Font.DemiBold)
    leftPadding: 10
    rightPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 36
    opacity: enabled ? 1 : 0.45
    scale: down ? 0.98 : 1
    Accessible.description: "Wraps the selected words in two asterisks, which show in bold when you study"
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Bold the selected words"

    onClicked: if (bold) bold.apply()

    Shortcut {
        sequence: "Ctrl+B"
        autoRepeat: false
        onActivated: control.clicked()
    }

    contentItem: Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "bold"
            size: 15
            color: control.down ? Theme.ink : Theme.ink2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.down ? Theme.ink : Theme.ink2
            textFormat: Text.PlainText
        }
    }

    background: Rectangle {
        radius: 6
        color: control.down ? Theme.hairSoft : "transparent"
    }
}
