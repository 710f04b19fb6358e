import QtQuick
import QtQuick.Layouts
import Tessalo

// One row of a card: the title and its explanation on the left, the control (the row's children)
// at its own size on the right. A row without children is text alone.
Item {
    id: row

    property string title
    property string detail
    // False when the detail comes from outside (an e-mail, a host, a service's notice).
    property bool markup: true
    default property alias control: stack.data

    Layout.fillWidth: true
    implicitWidth: stack.implicitWidth + 36
    implicitHeight: stack.implicitHeight + 24

    RowStack {
        id: stack
        x: 18
        y: 12
        width: row.width - 36
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            spacing: 3

            Text {
                objectName: "rowTitle"
                visible: text.length > 0
                Layout.fillWidth: true
                text: row.title
                font: Theme.sans(14, Font.Medium)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            Detail {
                objectName: "rowDetail"
                visible: row.detail.length > 0
                Layout.fillWidth: true
                Layout.maximumWidth: 470
                text: row.detail
                markup: row.markup
            }
        }
    }
}
