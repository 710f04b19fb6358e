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

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: shortened.implicitWidth
            implicitHeight: shortened.implicitHeight

            // Shortened in the middle while nothing is being selected in it.
            Text {
                id: shortened
                objectName: "path"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: well.shown
                font: Theme.mono(13)
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                visible: !selectable.shown
                Accessible.ignored: true
            }

            // The whole path, selectable and copyable: it stands in for the shortened text from
            // the first press until the focus leaves, scrolling to follow the selection.
            TextInput {
                id: selectable
                objectName: "selectablePath"
                readonly property bool shown: !shortened.truncated || activeFocus
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                text: well.shown
                font: shortened.font
                color: shown ? Theme.ink : "transparent"
                selectionColor: Theme.mossSoft
                selectedTextColor: Theme.ink
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                activeFocusOnTab: false
                Accessible.ignored: true
                onActiveFocusChanged: if (!activeFocus) { deselect(); ensureVisible(0) }
            }
        }
    }
}
