import QtQuick
import QtQuick.Layouts
import Tessalo

// A tinted box with an icon and a message: "warn" for a warning, "bad" for a failure. The message
// is plain text the user can select and copy.
Rectangle {
    id: notice

    property string text
    property string tone: "warn"
    readonly property bool bad: tone === "bad"
    readonly property color tint: bad ? Theme.again : CardBox.hardInk

    Layout.fillWidth: true
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 18
    radius: 7
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.09)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    RowLayout {
        id: row
        x: 12
        y: 9
        width: notice.width - 24
        spacing: 8

        Icon {
            objectName: "noticeIcon"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: (message.lineCount > 0 ? (Theme.sans(13).pixelSize * 1.3 - size) / 2 : 0)
            name: notice.bad ? "xmark.octagon.fill" : "exclamationmark.circle.fill"
            color: notice.tint
            size: 15
        }

        TextEdit {
            id: message
            Layout.fillWidth: true
            text: notice.text
            font: Theme.sans(13, Font.Medium)
            color: notice.tint
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            selectionColor: Qt.rgba(notice.tint.r, notice.tint.g, notice.tint.b, 0.3)
            selectedTextColor: notice.tint
            activeFocusOnPress: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
