import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The bar above a pushed page: Back, and the page's menu given as children on the right.
ToolBar {
    id: bar

    signal back()
    default property alias trailing: trailingRow.data

    background: Rectangle {
        color: Theme.desk
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.hairSoft }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        ToolButton {
            id: backButton
            objectName: "back"
            text: "Back"
            font: Theme.sans(14, Font.Medium)
            onClicked: bar.back()
            Accessible.name: "Back"
            ToolTip.visible: hovered
            ToolTip.text: "Back (Alt+Left)"
        }
        Item { Layout.fillWidth: true }
        RowLayout { id: trailingRow }
    }
}
