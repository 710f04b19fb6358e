import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// One card of a deck page's list: question, detail line and cloze pill, in a shared box whose
// top and bottom rows carry its rounded corners. Opens the card's editor in a local collection.
AbstractButton {
    id: row

    required property int index
    required property string cardId
    required property string question
    required property string detail
    required property string pill
    property bool local: true
    property bool first: false
    property bool last: false
    property bool current: false

    enabled: local
    // The row's padding is the margins of its content.
    implicitHeight: content.implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: detail.length > 0 ? question + ", " + detail : question

    background: Item {
        // The box: one rounded outline cut to this row, so middle rows show only its sides.
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: row.first ? 0 : -10
            anchors.bottomMargin: row.last ? 0 : -10
            radius: 10
            color: Theme.card
            border.width: 1
            border.color: Theme.hair
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: row.first || row.last ? 9 : 0
            visible: row.down
            color: CardBox.card2
        }
        Rectangle {
            visible: !row.first
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 1
            color: Theme.hairSoft
        }
    }
    // The ring sits just inside the row: the box around it clips, and the rows touch.
    Rectangle {
        id: ringShape
        anchors.fill: parent
        anchors.margins: 3
        radius: 7
        color: "transparent"
        FocusRing { target: ringShape; shown: row.current }
    }

    contentItem: RowLayout {
        id: content
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 3
            RowLayout {
                spacing: 8
                // Card text: its bold runs show as the study card shows them, everything else as
                // written (CardText escapes it).
                Text {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBaseline
                    text: CardText.styled(row.question, "", Theme.ink)
                    textFormat: Text.StyledText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font: Theme.serif(18)
                    color: Theme.ink
                }
                Pill {
                    Layout.alignment: Qt.AlignBaseline
                    visible: row.pill.length > 0
                    text: row.pill
                }
            }
            Text {
                Layout.fillWidth: true
                visible: row.detail.length > 0
                text: CardText.styled(row.detail, "", Theme.ink2)
                textFormat: Text.StyledText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: Theme.sans(14)
                color: Theme.muted
            }
        }
        Icon {
            Layout.rightMargin: 16
            visible: row.local
            name: "chevron.right"
            size: 13
            color: Theme.muted
        }
    }
}
