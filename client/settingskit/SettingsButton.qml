import QtQuick
import QtQuick.Layouts
import Tessalo

// The button of a settings row: the box style at small size, exactly `width` wide (172 in rows,
// 96 in the page masthead).
BoxButton {
    property real buttonWidth: 172

    size: "small"
    stretch: true
    implicitWidth: buttonWidth
    Layout.preferredWidth: implicitWidth
    Layout.fillWidth: false
}
