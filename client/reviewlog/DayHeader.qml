import QtQuick
import QtQuick.Layouts
import Tessalo

// The heading of one day of the review log, on the desk colour so rows scrolling under it while
// it is pinned are hidden.
Rectangle {
    id: header

    property string title
    property string count
    property real columnX
    property real column

    color: Theme.desk
    implicitHeight: row.implicitHeight + 28

    RowLayout {
        id: row
        x: header.columnX
        y: 20
        width: header.column
        spacing: 12
        Text {
            objectName: "walk.dayTitle"
            text: header.title
            font.family: Theme.serif(20, Font.Medium).family
            font.weight: Font.Medium
            font.pixelSize: 20
            font.letterSpacing: -0.2
            color: Theme.ink
            Layout.alignment: Qt.AlignBaseline
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Text {
            text: header.count
            font: Theme.mono(13)
            color: Theme.muted
            Layout.alignment: Qt.AlignBaseline
        }
    }
}
