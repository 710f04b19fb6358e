import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// The card's pronunciation with a question mark: a press opens the pronunciation guide in a
// popover beside the line, which follows the card as it scrolls.
T.AbstractButton {
    id: line

    required property StudySession session
    required property SpeechControls controls

    objectName: "walk.study.pronunciation"
    Layout.alignment: Qt.AlignHCenter
    Layout.maximumWidth: parent ? parent.width : implicitWidth
    Layout.topMargin: -6
    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: controls.pronunciationLabel
    Accessible.description: "Shows what each symbol sounds like"

    onClicked: session.openGuide()

    // Comes in with a fade and a short rise.
    opacity: 0
    transform: Translate { id: rise; y: 6 }
    onVisibleChanged: {
        if (visible) arrive()
        follow()
    }
    // The guide needs a window to open in; a line can be made before it has one.
    readonly property var hostWindow: Window.window
    // The guide learns of the window a moment after the line does.
    onHostWindowChanged: Qt.callLater(follow)
    Component.onCompleted: if (visible) arrive()
    // Drawn at once where no one watches it arrive (a window not yet shown).
    function arrive() {
        if (hostWindow && hostWindow.visible) {
            arrival.restart()
        } else {
            arrival.stop()
            opacity = 1
            rise.y = 0
        }
    }
    ParallelAnimation {
        id: arrival
        NumberAnimation { target: line; property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutQuad }
        NumberAnimation { target: rise; property: "y"; from: 6; to: 0; duration: 200; easing.type: Easing.OutQuad }
    }

    contentItem: RowLayout {
        spacing: 7

        Text {
            id: phonetic
            Layout.maximumWidth: line.availableWidth - mark.width - 7
            Layout.alignment: Qt.AlignBaseline
            text: line.controls.pronunciation
            textFormat: Text.PlainText
            font: Theme.sans(19)
            color: Theme.ink2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap

            // A dotted underline under each line of the text.
            Repeater {
                model: phonetic.lineCount
                Row {
                    required property int index
                    x: (phonetic.width - width) / 2
                    y: (index + 1) * phonetic.contentHeight / Math.max(1, phonetic.lineCount) - 1
                    spacing: 2
                    opacity: 0.55
                    Repeater {
                        model: Math.floor(phonetic.contentWidth / 4)
                        Rectangle { width: 2; height: 1.5; color: Theme.ink2 }
                    }
                }
            }
        }

        Icon {
            id: mark
            Layout.alignment: Qt.AlignVCenter
            name: "questionmark.circle"
            color: Theme.muted
            size: 19
        }
    }

    background: Rectangle {
        radius: 6
        color: line.down ? Theme.hairSoft : "transparent"
        FocusRing {
            target: parent
            shown: line.activeFocus
        }
    }

    PronunciationGuide {
        id: guide
        pronunciation: line.controls.pronunciation
        language: line.controls.guideLanguage
        onDone: close()
        onClosed: line.session.guideShown = false
    }

    function follow() {
        if (line.session.guideShown && line.visible && line.hostWindow) guide.open()
        else guide.close()
    }
    Connections {
        target: line.session
        function onChanged() { line.follow() }
    }
}
