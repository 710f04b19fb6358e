import QtQuick
import QtQuick.Layouts
import Tessalo

// One answer of the review log. A day's rows read as one card: the outline draws the top edge
// only on the day's first row and the bottom edge only on its last, with hairlines between. The
// row the keyboard is on is ringed.
Item {
    id: row

    required property int index
    required property string question
    required property bool deleted
    required property string pill
    required property string answerLine
    required property string detailLine
    required property string rating
    required property string ratingColor
    required property string time
    required property url thumbnail
    required property bool first
    required property bool last
    property real columnX
    property real column

    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: [question, answerLine, detailLine, rating, time].filter(t => t.length > 0).join(", ")

    RowEdges {
        x: row.columnX
        width: row.column
        height: row.height
        first: row.first
        last: row.last
        radius: 10
        fill: Theme.card
        stroke: Theme.hair
    }
    Rectangle {
        visible: !row.first
        x: row.columnX + 16
        width: row.column - 32
        height: 1
        color: Theme.hairSoft
    }

    // The ring sits just inside the row: the rows touch, and the list clips at its edges.
    Rectangle {
        x: row.columnX + 3
        y: 3
        width: row.column - 6
        height: row.height - 6
        radius: 7
        color: "transparent"
        FocusRing { target: parent; shown: row.activeFocus }
    }

    RowLayout {
        id: content
        x: row.columnX + 16
        y: 12
        width: row.column - 32
        spacing: 12

        Thumbnail {
            visible: row.thumbnail.toString().length > 0
            Layout.alignment: Qt.AlignTop
            source: row.thumbnail
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextMetrics {
                    id: questionWidth
                    // An italic last letter reaches past its advance, and the line must hold it.
                    readonly property real oneLine: Math.ceil(Math.max(advanceWidth, boundingRect.x + boundingRect.width)) + 1
                    font: question.font
                    text: row.question
                }
                Text {
                    id: question
                    objectName: "question"
                    // As wide as its words on one line, narrower when the row has less room, and
                    // then it wraps; measured apart from the text itself, whose own width follows
                    // the wrapping.
                    Layout.preferredWidth: questionWidth.oneLine
                    Layout.maximumWidth: questionWidth.oneLine
                    Layout.alignment: Qt.AlignTop
                    text: row.question
                    textFormat: Text.PlainText
                    font: row.deleted ? Theme.serifItalic(18) : Theme.serif(18)
                    color: row.deleted ? Theme.muted : Theme.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Pill {
                    id: pill
                    visible: row.pill.length > 0
                    Layout.alignment: Qt.AlignTop
                    // The pill's label sits on the question's first baseline.
                    Layout.topMargin: Math.max(0, question.baselineOffset - height / 2 - 5)
                    text: row.pill
                }
                Item { Layout.fillWidth: true }
            }
            Text {
                visible: row.answerLine.length > 0
                Layout.fillWidth: true
                text: row.answerLine
                textFormat: Text.PlainText
                font: Theme.sans(14)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                visible: row.detailLine.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 1
                text: row.detailLine
                font: Theme.mono(13)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.minimumWidth: implicitWidth
            spacing: 3
            Text {
                Layout.alignment: Qt.AlignRight
                text: row.rating
                font: Theme.sans(15, Font.DemiBold)
                color: row.ratingColor === "hardInk" ? CardBox.hardInk : Theme[row.ratingColor]
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: row.time
                font: Theme.mono(13)
                color: Theme.muted
            }
        }
    }
}
