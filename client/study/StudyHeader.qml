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
                font: Theme.tracked(Theme.serif(24, Font.Medium), -0.36)
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            // One line that shrinks to 0.8 of its size before it is cut.
            Item {
                Layout.fillWidth: true
                implicitHeight: progress.implicitHeight
                clip: true

                Row {
                    id: progress
                    objectName: "progress"
                    spacing: 14
                    transformOrigin: Item.Left
                    scale: Math.max(0.8, Math.min(1, parent.width / Math.max(1, implicitWidth)))
                    Accessible.role: Accessible.StaticText
                    Accessible.name: (header.session.round >= 2 ? "Round " + header.session.round + ", " : "")
                                     + header.session.left + " left, " + header.session.done + " done"
                                     + (header.session.missed > 0 ? ", " + header.session.missed + " to see again" : "")

                    Text {
                        visible: header.session.round >= 2
                        text: "Round " + header.session.round
                        font: Theme.sans(14, Font.DemiBold)
                        color: Theme.ink
                    }
                    ProgressFigure { number: header.session.left; words: " left" }
                    ProgressFigure { number: header.session.done; words: " done" }
                    ProgressFigure {
                        visible: header.session.missed > 0
                        number: header.session.missed
                        words: " to see again"
                    }
                }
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
