import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// "How to say it": what each symbol of a pronunciation sounds like, in a popover whose arrow
// points at its parent. 400 wide and at most 560 high, it opens below its parent when it fits
// there, else above it, else on the roomier side with its list cut after a whole row. Where not
// even the first row fits beside the parent, it stands over the middle of the window without an
// arrow: its header repeats the line it covers. Done, Return and Escape close it.
Popup {
    id: guide

    property string pronunciation
    property string language
    signal done()

    // The window's height above and below the parent and in all, inside the popup's margins.
    property real roomAbove: 0
    property real roomBelow: 560 + 9
    property real roomOver: 560
    property real parentTop: 0
    // The panel without its list; with all of it, within the height limit; with its first row.
    readonly property real chrome: 44 + header.implicitHeight + header.Layout.bottomMargin
                                   + doneButton.Layout.topMargin + doneButton.implicitHeight
    readonly property real natural: Math.min(560, chrome + rows.implicitHeight) + 9
    readonly property real least: chrome + wholeRows(1) + 9
    readonly property string side: natural <= roomBelow ? "below"
                                 : natural <= roomAbove ? "above"
                                 : least <= Math.max(roomAbove, roomBelow) ? (roomAbove > roomBelow ? "above" : "below")
                                 : "over"
    readonly property int arrow: side === "over" ? 0 : 9
    readonly property real listHeight: wholeRows(Math.min(560, (side === "above" ? roomAbove : side === "below" ? roomBelow
                                                                : roomOver) - arrow) - chrome)

    // The height of the rows that fit in `limit`: all of them, or as many whole ones as fit, and
    // at least the first.
    function wholeRows(limit) {
        if (rows.implicitHeight <= limit) return rows.implicitHeight
        let height = 1  // the hairline over the first row
        for (let i = 0; i < rowRepeater.count; ++i) {
            const row = rowRepeater.itemAt(i)
            if (!row || (i > 0 && height + row.height > limit)) break
            height += row.height
        }
        return height
    }

    function place() {
        if (!parent || !Overlay.overlay) return
        parentTop = parent.mapToItem(null, 0, 0).y
        roomAbove = Math.max(0, Math.floor(parentTop - margins))
        roomBelow = Math.max(0, Math.floor(Overlay.overlay.height - parentTop - parent.height - margins))
        roomOver = Math.max(0, Math.floor(Overlay.overlay.height - 2 * margins))
    }
    onAboutToShow: place()
    // Follows its parent while open: the window lays out what opened with it, the line rises into
    // its place, the card scrolls and the window resizes.
    Timer {
        interval: 40
        repeat: true
        running: guide.visible
        onTriggered: guide.place()
    }

    objectName: "walk.study.guide"
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 400
    x: parent ? (parent.width - width) / 2 : 0
    y: !parent ? 0
     : side === "above" ? -height
     : side === "below" ? parent.height
     : margins + (roomOver - height) / 2 - parentTop
    margins: 8
    padding: 22
    topPadding: side === "below" ? 22 + arrow : 22
    bottomPadding: side === "above" ? 22 + arrow : 22

    PronunciationGuideModel {
        id: guideModel
        pronunciation: guide.pronunciation
        language: guide.language
    }

    background: Item {
        Rectangle {
            id: panel
            anchors.fill: parent
            anchors.topMargin: guide.side === "below" ? guide.arrow : 0
            anchors.bottomMargin: guide.side === "above" ? guide.arrow : 0
            radius: 12
            color: Theme.card
            border.width: 1
            border.color: Theme.hair
        }
        // The arrow: a turned square whose inner half hides under the panel's edge, on the side
        // that faces the parent.
        Item {
            visible: guide.arrow > 0
            anchors.horizontalCenter: parent.horizontalCenter
            y: guide.side === "above" ? parent.height - height : 0
            width: guide.arrow * 2 + 2
            height: guide.arrow + 1
            clip: true
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: guide.side === "above" ? -height / 2 : parent.height - height / 2
                width: guide.arrow * 2 * 0.72
                height: width
                rotation: 45
                color: Theme.card
                border.width: 1
                border.color: Theme.hair
            }
        }
    }

    // Holds the focus while the guide is open, so Return reaches it.
    contentItem: ColumnLayout {
        focus: true
        spacing: 0
        Keys.onReturnPressed: guide.done()
        Keys.onEnterPressed: guide.done()

        ColumnLayout {
            id: header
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
            objectName: "guideList"
            Layout.fillWidth: true
            Layout.preferredHeight: guide.listHeight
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
                    id: rowRepeater
                    model: guideModel.rows
                    Column {
                        required property var modelData
                        width: rows.width
                        GuideRow {
                            objectName: "guideRow"
                            width: parent.width
                            row: modelData
                        }
                        Rectangle { width: parent.width; height: 1; color: Theme.hairSoft }
                    }
                }
            }
        }

        BoxButton {
            id: doneButton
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
