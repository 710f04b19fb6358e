import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// "How to say it": what each symbol of a pronunciation sounds like, in a popover whose arrow
// points at its parent and which never covers it. 400 wide and at most 560 high, it stands below
// its parent when all of it fits there, else above, else to its right or left; else as high as
// the window allows on the roomiest side but above (over the rating keys if need be), its list
// scrolling, and above only when no other side has room. Where its room cannot hold the header
// beside a row, the header scrolls with the rows. Done, Return and Escape close it.
Popup {
    id: guide

    property string pronunciation
    property string language
    signal done()

    // The panel's parts around its list, and the first row with its hairlines.
    readonly property real buttonPart: doneButton.Layout.topMargin + doneButton.implicitHeight
    readonly property real headerPart: header.implicitHeight + 14
    readonly property real firstRow: rowRepeater.count > 0 && rowRepeater.itemAt(0) ? rowRepeater.itemAt(0).height + 1 : 1
    readonly property real natural: Math.min(560, 44 + headerPart + rows.implicitHeight + buttonPart)
    readonly property real least: 44 + headerPart + 1 + firstRow + buttonPart
    readonly property real compactLeast: 44 + 1 + firstRow + buttonPart
    readonly property string side: placement.side
    readonly property bool compact: placement.compact
    readonly property int arrow: 9

    // Where the parent and the window are, read again while the guide is open: the window lays
    // out what opened with it, the line rises into its place, the card scrolls and the window
    // resizes.
    property rect anchorRect: Qt.rect(0, 0, 0, 0)
    property size windowSize: Qt.size(0, 0)
    function place() {
        if (!parent || !Overlay.overlay) return
        anchorRect = parent.mapToItem(null, 0, 0, parent.width, parent.height)
        windowSize = Qt.size(Overlay.overlay.width, Overlay.overlay.height)
    }
    onAboutToShow: place()
    // A compact guide opens at its rows: the line it stands beside shows the pronunciation, and
    // the header is a scroll away.
    function showRows() {
        if (compact) list.contentY = Math.max(0, Math.min(rows.y, list.contentHeight - list.height))
    }
    onOpened: showRows()
    onCompactChanged: Qt.callLater(showRows)
    Timer {
        interval: 40
        repeat: true
        running: guide.visible
        onTriggered: guide.place()
    }

    PopoverPlacement {
        id: placement
        window: guide.windowSize
        anchor: guide.anchorRect
        width: 400
        natural: guide.natural
        least: guide.least
        compactLeast: guide.compactLeast
        margin: 8
        arrow: guide.arrow
        corner: 12
    }

    objectName: "walk.study.guide"
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    margins: 8
    x: placement.panel.x - (side === "right" ? arrow : 0) - anchorRect.x
    y: placement.panel.y - (side === "below" ? arrow : 0) - anchorRect.y
    width: placement.panel.width + (side === "right" || side === "left" ? arrow : 0)
    height: placement.panel.height + (side === "below" || side === "above" ? arrow : 0)
    padding: 22
    topPadding: side === "below" ? 22 + arrow : 22
    bottomPadding: side === "above" ? 22 + arrow : 22
    leftPadding: side === "right" ? 22 + arrow : 22
    rightPadding: side === "left" ? 22 + arrow : 22

    PronunciationGuideModel {
        id: guideModel
        pronunciation: guide.pronunciation
        language: guide.language
    }

    background: Item {
        PanelShadow {
            anchors.fill: panel
            radius: panel.radius
        }
        Rectangle {
            id: panel
            anchors.fill: parent
            anchors.topMargin: guide.side === "below" ? guide.arrow : 0
            anchors.bottomMargin: guide.side === "above" ? guide.arrow : 0
            anchors.leftMargin: guide.side === "right" ? guide.arrow : 0
            anchors.rightMargin: guide.side === "left" ? guide.arrow : 0
            radius: 12
            color: Theme.card
            border.width: 1
            border.color: Theme.hair
        }
        // The arrow: a turned square whose inner half hides under the panel's edge, on the edge
        // that faces the parent, across from its middle.
        Item {
            readonly property bool across: guide.side === "below" || guide.side === "above"
            x: guide.side === "right" ? 0
             : guide.side === "left" ? parent.width - width
             : placement.arrowAt - width / 2
            y: guide.side === "below" ? 0
             : guide.side === "above" ? parent.height - height
             : placement.arrowAt - height / 2
            width: across ? guide.arrow * 2 + 2 : guide.arrow + 1
            height: across ? guide.arrow + 1 : guide.arrow * 2 + 2
            clip: true
            Rectangle {
                x: guide.side === "right" ? parent.width - width / 2
                 : guide.side === "left" ? -width / 2
                 : (parent.width - width) / 2
                y: guide.side === "below" ? parent.height - height / 2
                 : guide.side === "above" ? -height / 2
                 : (parent.height - height) / 2
                width: guide.arrow * 2 * 0.72
                height: width
                rotation: 45
                color: Theme.card
                border.width: 1
                border.color: Theme.hair
            }
        }
    }

    component Header: ColumnLayout {
        property string pronunciation
        property string languageLine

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
            text: parent.pronunciation
            textFormat: Text.PlainText
            font: Theme.sans(26)
            color: Theme.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: parent.languageLine
            textFormat: Text.PlainText
            font: Theme.sans(14)
            color: Theme.ink2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    // Holds the focus while the guide is open, so Return reaches it.
    contentItem: ColumnLayout {
        focus: true
        spacing: 0
        Keys.onReturnPressed: guide.done()
        Keys.onEnterPressed: guide.done()

        // Measured at the panel's width even while the compact guide scrolls its copy.
        Header {
            id: header
            pronunciation: guide.pronunciation
            languageLine: guideModel.languageLine
            width: guide.availableWidth
            visible: !guide.compact
            Layout.fillWidth: true
            Layout.bottomMargin: 14
        }

        Flickable {
            id: list
            objectName: "guideList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: content.implicitHeight
            clip: true
            interactive: contentHeight > height
            boundsBehavior: interactive ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            ScrollBar.vertical: BoxScrollBar {}

            Column {
                id: content
                width: list.width

                Header {
                    pronunciation: guide.pronunciation
                    languageLine: guideModel.languageLine
                    width: parent.width
                    visible: guide.compact
                }
                Item {
                    width: 1
                    height: 14
                    visible: guide.compact
                }
                Column {
                    id: rows
                    width: parent.width
                    Rectangle { width: parent.width; height: 1; color: Theme.hairSoft }
                    Repeater {
                        id: rowRepeater
                        model: guideModel.rows
                        Column {
                            required property var modelData
                            width: rows.width
                            // The scroll bar runs in the gutter the rows leave beside them.
                            GuideRow {
                                objectName: "guideRow"
                                width: parent.width - 14
                                row: modelData
                            }
                            Rectangle { width: parent.width; height: 1; color: Theme.hairSoft }
                        }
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
