import QtQuick
import QtQuick.Layouts
import Tessalo

// A read-only box showing one path, the home folder as "~", shortened in the middle when long.
Rectangle {
    id: well

    property string path
    property bool isFile: false
    readonly property string shown: SettingsKit.abbreviatedPath(path)

    Layout.fillWidth: true
    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(36, row.implicitHeight)
    radius: 7
    color: Qt.rgba(Theme.desk.r, Theme.desk.g, Theme.desk.b, 0.55)
    border.width: 1
    border.color: CardBox.outline
    Accessible.role: Accessible.StaticText
    Accessible.name: (isFile ? "File" : "Folder") + ": " + shown

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: well.isFile ? "doc" : "folder"
            color: Theme.muted
            size: 17
        }

        Text {
            objectName: "path"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: well.shown
            font: Theme.mono(13)
            color: Theme.ink
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            Accessible.ignored: true

            // Selectable and copyable: an invisible editor over the same text takes the mouse.
            TextEdit {
                anchors.fill: parent
                text: well.shown
                font: parent.font
                color: "transparent"
                selectionColor: Theme.mossSoft
                selectedTextColor: Theme.ink
                readOnly: true
                selectByMouse: true
                visible: parent.truncated === false
                Accessible.ignored: true
            }
        }
    }
}
