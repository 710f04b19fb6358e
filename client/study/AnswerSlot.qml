import QtQuick
import QtQuick.Layouts
import Tessalo

// Under the card: Show Answer until the reveal, then the four rating keys with the interval each
// would give and its digit.
Item {
    id: slot

    required property StudySession session
    // How far the keys have faded in over the button: 0 to 1 as the answer is revealed.
    property real fade: session.revealed ? 1 : 0

    implicitHeight: 60

    SpaceButton {
        objectName: "showAnswer"
        anchors.fill: parent
        title: "Show Answer"
        opacity: 1 - slot.fade
        visible: !slot.session.revealed || opacity > 0
        onClicked: slot.session.reveal()
    }

    RowLayout {
        objectName: "ratingKeys"
        anchors.fill: parent
        spacing: 8
        opacity: slot.fade
        visible: slot.session.revealed

        Repeater {
            model: slot.session.keys
            RatingKey {
                id: key
                required property var modelData
                required property int index
                readonly property color ink: [Theme.again, CardBox.hardInk, Theme.good, Theme.easy][index]
                objectName: "key" + modelData.rating
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: [Theme.again, Theme.hard, Theme.good, Theme.easy][index]
                focusPolicy: Qt.NoFocus
                text: modelData.title
                Accessible.name: modelData.accessibleName
                onClicked: slot.session.record(modelData.rating)

                // One line per text, shrunk down to 0.85 before it is cut.
                contentItem: Item {
                    implicitWidth: keyLabel.implicitWidth
                    implicitHeight: keyLabel.implicitHeight
                    clip: keyLabel.implicitWidth * keyLabel.scale > width
                    Column {
                        id: keyLabel
                        anchors.centerIn: parent
                        spacing: 4
                        scale: Math.max(0.85, Math.min(1, parent.width / Math.max(1, implicitWidth)))
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 5
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: key.modelData.title
                                font: Theme.sans(15, Font.DemiBold)
                                color: key.ink
                            }
                            KeyCap {
                                anchors.verticalCenter: parent.verticalCenter
                                key: String(key.modelData.rating)
                                tint: key.ink
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: key.modelData.interval
                            font: Theme.mono(13, Font.Medium)
                            color: Theme.muted
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
