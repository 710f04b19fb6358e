import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// "How to say it": what each symbol of a pronunciation sounds like, in a popover whose arrow
// points at the bottom of its parent. 400 wide, at most 560 high and no taller than the room
// below its parent; a long list scrolls between the header and the Done button. Done, Return and
// Escape close it.
Popup {
    id: guide

    property string pronunciation
    property string language
    readonly property int arrow: 9
    // The height the window has below its parent: a long list scrolls within it.
    property real room: 560 + arrow
    signal done()

    function place() {
        if (!parent || !Overlay.overlay) return
        const top = parent.mapToItem(null, 0, 0).y
        const below = Overlay.overlay.height - top - parent.height - margins
        room = Math.min(560 + arrow, Math.max(240, below))
    }
    onAboutToShow: place()
    onImplicitHeightChanged: if (visible) place()
    // Placed again once the window has laid out what was opened with it, and when it resizes.
    Timer {
        interval: 50
        running: guide.visible
        onTriggered: guide.place()
    }
    Connections {
        target: guide.Overlay.overlay
        function onHeightChanged() { guide.place() }
    }

    objectName: "walk.study.guide"
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 400
    height: Math.min(room, implicitHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height : 0
    margins: 8
    padding: 22
    topPadding: 22 + arrow

    PronunciationGuideModel {
        id: guideModel
        pronunciation: guide.pronunciation
        language: guide.language
    }

    background: Item {
        Rectangle {
            id: panel
            anchors.fill: parent
            anchors.topMargin: guide.arrow
            radius: 12
            color: Theme.card
            border.width: 1
            border.color: Theme.hair
        }
        // The arrow: a turned square whose inner half hides under the panel's edge.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: guide.arrow * 2 + 2
            height: guide.arrow + 1
            clip: true
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height - height / 2
                width: guide.arrow * 2 * 0.72
                height: width
                rotation: 45
                color: Theme.card
                border.width: 1
                border.color: Theme.hair
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        Keys.onReturnPressed: guide.done()
        Keys.onEnterPressed: guide.done()

        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 14
            spacing: 4

            Text {
                Layout.fillWidth: true
                text: "How to say it"
                textFormat: Text.PlainText
                font: Theme.sans(13.5, Font.DemiBold)
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                objectName: "guidePronunciation"
                Layout.fillWidth: true
                text: guide.pronunciation
                textFormat: Text.PlainText
                font: Theme.sans(26)
                color: Theme.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: guideModel.languageLine
                textFormat: Text.PlainText
                font: Theme.sans(14)
                color: Theme.ink2
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }

        Flickable {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: rows.implicitHeight
            Layout.minimumHeight: Math.min(rows.implicitHeight, 60)
            contentWidth: width
            contentHeight: rows.implicitHeight
            clip: true
            interactive: contentHeight > height
            boundsBehavior: interactive ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: list.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            Column {
                id: rows
                width: list.width
                Rectangle { width: parent.width; height: 1; color: Theme.hairSoft }
                Repeater {
                    model: guideModel.rows
                    Column {
                        required property var modelData
                        width: rows.width
                        GuideRow {
                            width: parent.width
                            row: modelData
                        }
                        Rectangle { width: parent.width; height: 1; color: Theme.hairSoft }
                    }
                }
            }
        }

        BoxButton {
            objectName: "walk.study.guide.done"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            text: "Done"
            kind: "primary"
            size: "regular"
            onClicked: guide.done()
        }
    }
}
