import QtQuick
import QtQuick.Layouts
import Tessalo

// The header above every state: the deck's title, the progress line and Done.
Item {
    id: header

    required property StudySession session

    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        width: Math.min(720, header.width) - 40
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Text {
                objectName: "studyTitle"
                Layout.fillWidth: true
                text: header.session.title
                textFormat: Text.PlainText
                font: Theme.serif(24, Font.Medium)
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            RowLayout {
                id: progress
                objectName: "progress"
                Layout.fillWidth: true
                spacing: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: (header.session.round >= 2 ? "Round " + header.session.round + ", " : "")
                                 + header.session.left + " left, " + header.session.done + " done"
                                 + (header.session.missed > 0 ? ", " + header.session.missed + " to see again" : "")

                Text {
                    visible: header.session.round >= 2
                    text: "Round " + header.session.round
                    font: Theme.sans(14, Font.DemiBold)
                    color: Theme.ink
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: 11
                }
                ProgressFigure { number: header.session.left; words: " left" }
                ProgressFigure { number: header.session.done; words: " done" }
                ProgressFigure {
                    visible: header.session.missed > 0
                    number: header.session.missed
                    words: " to see again"
                }
                Item { Layout.fillWidth: true }
            }
        }

        BoxButton {
            objectName: "done"
            text: "Done"
            kind: "secondary"
            size: "small"
            focusPolicy: Qt.NoFocus
            onClicked: header.session.finish()
        }
    }
}
