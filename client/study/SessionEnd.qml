import QtQuick
import QtQuick.Layouts
import Tessalo

// The end of a session: its title, a note on what was done and why nothing more is due, and the
// way back.
ColumnLayout {
    id: end

    required property StudySession session

    spacing: 10

    Text {
        objectName: "endTitle"
        Layout.fillWidth: true
        text: end.session.endTitle
        font: Theme.tracked(Theme.serif(28, Font.Medium), -0.42)
        color: Theme.ink
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "endNote"
        Layout.fillWidth: true
        text: end.session.endNote
        textFormat: Text.PlainText
        font: Theme.sans(16)
        color: Theme.ink2
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    BoxButton {
        objectName: "endButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        text: end.session.endButton
        kind: "secondary"
        size: "regular"
        focusPolicy: Qt.NoFocus
        onClicked: end.session.finish()
    }
}
