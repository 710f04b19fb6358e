import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// A plain link with a chevron: "Review log ›".
AbstractButton {
    id: link

    implicitHeight: 36
    implicitWidth: row.implicitWidth
    Accessible.role: Accessible.Link
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: RowLayout {
        id: row
        spacing: 5
        Text {
            text: link.text
            font: Theme.sans(15, Font.Medium)
            color: Theme.ink
        }
        Icon { name: "chevron.right"; size: 11 }
    }
    background: Rectangle {
        color: "transparent"
        radius: 6
        FocusRing { target: parent; shown: link.activeFocus }
    }
}
