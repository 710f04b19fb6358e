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
    ScrollBar.vertical: ScrollBar { policy: area.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

    // How far the revealed answer has faded in: 0 to 1 on the reveal, back to 0 at once for the
    // next card, which replaces everything.
    property real answerFade: 0
    readonly property bool revealed: session.revealed
    Component.onCompleted: answerFade = revealed ? 1 : 0
    onRevealedChanged: {
        if (revealed) {
            fadeIn.restart()
        } else {
            fadeIn.stop()
            answerFade = 0
        }
    }
    NumberAnimation {
        id: fadeIn
        target: area
        property: "answerFade"
        from: 0
        to: 1
        duration: 450
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1]
    }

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
                    font: Theme.tracked(Theme.sans(12.5, Font.DemiBold), 0.5)
                    color: Theme.muted
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.name: area.card.deckLabel
                }

                OcclusionFace {
                    visible: area.card.picture
                    Layout.fillWidth: true
                    Layout.preferredHeight: width / area.card.pictureAspect
                    // Scaled to fit: the whole picture and the keys under it stand in the window.
                    Layout.maximumWidth: Math.min(600, Math.max(240, (area.height - 260) * area.card.pictureAspect))
                    Layout.alignment: Qt.AlignHCenter
                    card: area.card
                }

                CardFaceText {
                    objectName: "question"
                    visible: !area.card.picture
                    Layout.fillWidth: true
                    markedText: area.card.question
                    size: area.card.questionSize
                    font: Theme.tracked(Theme.serif(area.card.questionSize), area.card.questionSpacing)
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
                    opacity: area.answerFade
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
                    opacity: area.answerFade
                    transform: Translate { y: 6 * (1 - area.answerFade) }
                }

                PronunciationLine {
                    visible: area.card.pronunciationBelow
                    session: area.session
                    controls: speech
                }

                CardPictureView {
                    visible: area.card.pictureOnAnswer
                    opacity: area.answerFade
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    source: area.card.pictureUrl
                }

                LarkRecord {
                    visible: area.card.larkShown
                    opacity: area.answerFade
                    Layout.fillWidth: true
                    header: area.card.larkHeader
                    caption: area.card.larkCaption
                }
            }
        }

        Item { Layout.minimumHeight: 14; Layout.fillHeight: true }

        RowLayout {
            objectName: "saveNotice"
            visible: area.session.notSaved.length > 0
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: content.width
            Layout.bottomMargin: 10
            spacing: 6
            Accessible.role: Accessible.AlertMessage
            Accessible.name: area.session.notSaved

            Icon {
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.triangle"
                color: Theme.again
                size: 18
            }
            Label {
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: area.session.notSaved
                textFormat: Text.PlainText
                font: Theme.sans(14)
                color: Theme.again
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }

        AnswerSlot {
            Layout.fillWidth: true
            session: area.session
            fade: area.answerFade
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

        // The report row and the field-fix boxes, which end it: the scroll target of a fix.
        ProblemRow {
            id: fixBoxes
            objectName: "fixboxes"
            visible: area.card.problemRow
            Layout.fillWidth: true
            Layout.topMargin: 6
            session: area.session
            card: area.card
        }

        Item { implicitHeight: 8 }
    }
}
