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
        BarButton {
            objectName: "walk.back"
            text: "Back"
            symbol: "chevron.left"
            display: AbstractButton.TextBesideIcon
            tip: "Back (Alt+Left)"
            onClicked: bar.back()
        }
        Item { Layout.fillWidth: true }
        RowLayout { id: trailingRow }
    }
}
