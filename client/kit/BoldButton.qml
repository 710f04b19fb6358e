import QtQuick
import QtQuick.Controls
import Tessalo

// The bold command of the card editor: bolds the selected words of the marked field focused last.
// It never takes the focus, so that field keeps its selection; Ctrl+B does the same while the
// button is on show (a window shortcut would otherwise fire from a hidden button).
BoxButton {
    id: control

    property BoldTarget bold: null

    text: "Bold"
    kind: "secondary"
    size: "small"
    focusPolicy: Qt.NoFocus
    Accessible.description: "Wraps the selected words in two asterisks, which show in bold when you study"
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Bold the selected words"

    onClicked: if (bold) bold.apply()

    Shortcut {
        sequence: "Ctrl+B"
        autoRepeat: false
        enabled: control.visible && control.enabled
        onActivated: control.clicked()
    }
}
