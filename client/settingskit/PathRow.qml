import QtQuick
import QtQuick.Layouts
import Tessalo

// A row that shows a folder and a button that shows it in Files: with `select` naming something
// that exists it is shown selected, else the folder is made if missing and opened.
Item {
    id: row

    property string title
    property string detail
    property string folder
    property string select

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 36
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        x: 18
        y: 12
        width: row.width - 36
        spacing: 9

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: row.title
                font: Theme.sans(14, Font.Medium)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            Detail {
                Layout.fillWidth: true
                Layout.maximumWidth: 470
                text: row.detail
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            PathWell {
                path: row.folder
            }

            SettingsButton {
                objectName: "showInFiles"
                text: "Show in Files"
                kind: "secondary"
                onClicked: SettingsKit.reveal(row.folder, row.select)
            }
        }
    }
}
