import QtQuick
import Tessalo

// A link at the trailing edge of a column of fixed width: a row's control.
Item {
    id: column

    property string title
    property url url
    property real columnWidth: 172

    implicitWidth: columnWidth
    implicitHeight: link.implicitHeight

    LinkButton {
        id: link
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: column.title
        url: column.url
        size: 13.5
    }
}
