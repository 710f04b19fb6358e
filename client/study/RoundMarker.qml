import QtQuick
import QtQuick.Layouts
import Tessalo

// The between-rounds screen: the new round's number and what it holds, and Continue, spread over
// the height as the card area is, the box in the middle of the room above the button.
Item {
    id: marker

    required property StudySession session

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: Math.min(720, marker.width) - 40
        height: Math.max(implicitHeight, marker.height)
        spacing: 0

        Item { Layout.minimumHeight: 10; Layout.fillHeight: true }

        BoxCard {
            Layout.fillWidth: true
            Layout.minimumHeight: 220
            radius: 12
            leftPadding: 28
            rightPadding: 28
            topPadding: 40
            bottomPadding: 40
            Accessible.role: Accessible.StaticText
            Accessible.name: marker.session.betweenTitle + ". " + marker.session.betweenLine

            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width
                spacing: 12

                Text {
                    objectName: "roundTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: marker.session.betweenTitle
                    font: Theme.tracked(Theme.serif(30, Font.Medium), -0.36)
                    color: Theme.ink
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 1
                    color: Theme.hair
                }
                Text {
                    objectName: "roundLine"
                    Layout.fillWidth: true
                    text: marker.session.betweenLine
                    textFormat: Text.PlainText
                    font: Theme.serif(22)
                    color: Theme.ink2
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }

        Item { Layout.minimumHeight: 14; Layout.fillHeight: true }

        SpaceButton {
            objectName: "continue"
            Layout.fillWidth: true
            title: "Continue"
            onClicked: marker.session.continueRound()
        }

        Item { Layout.minimumHeight: 10; Layout.fillHeight: true }
        Item { implicitHeight: 8 }
    }
}
