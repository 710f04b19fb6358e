import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The card area: the card box, the save notice, the answer slot, the read-aloud switch and the
// problem row, in one view that scrolls only when its content is taller than the window, so a
// long answer is never cut off.
Flickable {
    id: area

    required property StudySession session
    required property StudyCardModel card

    clip: true
    contentWidth: width
    contentHeight: content.implicitHeight
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: area.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    // Brings the fix boxes into view a moment after a fix begins.
    Timer {
        id: toFixes
        interval: 350
        onTriggered: {
            const bottom = fixBoxes.mapToItem(content, 0, fixBoxes.height).y
            scroll.to = Math.max(0, Math.min(bottom - area.height, area.contentHeight - area.height))
            scroll.restart()
        }
    }
    NumberAnimation { id: scroll; target: area; property: "contentY"; duration: 200; easing.type: Easing.OutQuad }
    Connections {
        target: area.session
        function onFixingChanged() { if (area.session.fixing) toFixes.restart() }
    }

    SpeechControls {
        id: speech
        session: area.session
    }

    // Over the card box's top trailing corner, outside its content.
    SpeakButton {
        parent: box
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        z: 1
        controls: speech
    }

    ColumnLayout {
        id: content
        x: (area.width - width) / 2
        width: Math.min(720, area.width) - 40
        height: Math.max(implicitHeight, area.height)
        spacing: 0

        Item { Layout.minimumHeight: 10; Layout.fillHeight: true }

        BoxCard {
            id: box
            objectName: "cardBox"
            Layout.fillWidth: true
            Layout.minimumHeight: area.card.minimumHeight
            radius: 12
            leftPadding: area.card.insetX
            rightPadding: area.card.insetX
            topPadding: area.card.insetY
            bottomPadding: area.card.insetY

            ColumnLayout {
                id: faces
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16

                Text {
                    objectName: "deckLine"
                    visible: area.card.deckLine.length > 0
                    Layout.fillWidth: true
                    Layout.bottomMargin: -6
                    text: area.card.deckLine.toUpperCase()
                    textFormat: Text.PlainText
                    font: Theme.sans(12.5, Font.DemiBold)
                    color: Theme.muted
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.name: area.card.deckLabel
                }

                OcclusionFace {
                    visible: area.card.picture
                    Layout.fillWidth: true
                    Layout.preferredHeight: width / area.card.pictureAspect
                    Layout.maximumWidth: 600
                    Layout.alignment: Qt.AlignHCenter
                    card: area.card
                }

                CardFaceText {
                    objectName: "question"
                    visible: !area.card.picture
                    Layout.fillWidth: true
                    markedText: area.card.question
                    size: area.card.questionSize
                    horizontalAlignment: Text.AlignHCenter
                    lineHeight: 1.1
                }

                CardPictureView {
                    visible: area.card.pictureOnQuestion
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    source: area.card.pictureUrl
                }

                PronunciationLine {
                    visible: area.card.pronunciationAbove
                    session: area.session
                    controls: speech
                }

                Rectangle {
                    visible: area.card.answerShown
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 1
                    color: Theme.hair
                }

                CardFaceText {
                    objectName: "answer"
                    visible: area.card.answerShown
                    Layout.fillWidth: true
                    markedText: area.card.answer
                    key: area.card.emphasis
                    size: 22
                    color: Theme.ink2
                    horizontalAlignment: Text.AlignHCenter
                    lineHeight: 1.15
                }

                PronunciationLine {
                    visible: area.card.pronunciationBelow
                    session: area.session
                    controls: speech
                }

                CardPictureView {
                    visible: area.card.pictureOnAnswer
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    source: area.card.pictureUrl
                }

                LarkRecord {
                    visible: area.card.larkShown
                    Layout.fillWidth: true
                    header: area.card.larkHeader
                    caption: area.card.larkCaption
                }
            }
        }

        Item { Layout.minimumHeight: 14; Layout.fillHeight: true }

        Label {
            objectName: "saveNotice"
            visible: area.session.notSaved.length > 0
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            text: "\u26A0 " + area.session.notSaved
            font: Theme.sans(14)
            color: Theme.again
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
        }

        AnswerSlot {
            Layout.fillWidth: true
            session: area.session
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 14
            spacing: 22
            IconToggle {
                objectName: "readAloud"
                title: "Read aloud"
                systemImage: "speaker.wave.2"
                isOn: area.session.readAloud
                focusPolicy: Qt.NoFocus
                onClicked: area.session.readAloud = !area.session.readAloud
            }
            Item { Layout.fillWidth: true }
        }

        // The problem row's place: the report row and the field-fix boxes come here.
        Item {
            id: fixBoxes
            objectName: "fixboxes"
            visible: area.card.problemRow
            Layout.fillWidth: true
            Layout.topMargin: 6
            implicitHeight: 0
        }

        Item { implicitHeight: 8 }
    }
}
