import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// One deck's tile: name and priority tag, counts and language, glance line, mastery ring, due
// pill and chevron. A delegate of the deck list's tiles.
AbstractButton {
    id: tile

    required property string name
    required property string tag
    required property string counts
    required property string readIn
    required property string glance
    required property int mastery
    required property string dueText
    required property bool dueLit
    required property string accessibleName
    property bool current: false

    objectName: "walk.tile." + name
    implicitHeight: row.implicitHeight
    scale: down ? 0.99 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    background: Rectangle {
        radius: 10
        color: tile.down ? CardBox.card2 : Theme.card
        border.width: 1
        border.color: Theme.hair
        FocusRing { target: parent; shown: tile.current && tile.ListView.view && tile.ListView.view.activeFocus }
    }

    contentItem: RowLayout {
        id: row
        spacing: 14

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.topMargin: 15
            Layout.bottomMargin: 15
            spacing: 3

            // The tag beside the name sits on the name's baseline; where it does not fit there, it
            // goes under the name.
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    id: nameText
                    width: Math.min(implicitWidth, parent.width)
                    text: tile.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.serif(21, Font.Medium)
                    color: Theme.ink
                }
                Item {
                    readonly property real drop: y === 0 ? Math.max(0, nameText.baselineOffset - tag.baselineOffset) : 0
                    visible: tile.tag.length > 0
                    implicitWidth: tag.implicitWidth
                    implicitHeight: tag.implicitHeight + drop
                    PriorityTag {
                        id: tag
                        y: parent.drop
                        text: tile.tag
                    }
                }
            }
            // Counts and language wrap in a narrow window rather than push the ring out.
            Text {
                Layout.fillWidth: true
                text: tile.readIn.length > 0 ? tile.counts + " \u00b7 " + tile.readIn : tile.counts
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.mono(14)
                color: Theme.muted
            }
            Text {
                Layout.fillWidth: true
                text: tile.glance
                wrapMode: Text.Wrap
                font: Theme.mono(13)
                color: Theme.muted
            }
        }

        MasteryRing {
            implicitWidth: 40
            implicitHeight: 40
            score: tile.mastery
            trackColor: Theme.hair
            progressColor: Theme.moss
            textColor: Theme.ink
            fontFamily: Theme.sans(13).family
            Accessible.role: Accessible.Indicator
            Accessible.name: accessibleName
        }

        Pill {
            text: tile.dueText
            reserve: "Nothing due"
            lit: tile.dueLit
            Accessible.name: tile.dueText
        }

        Icon {
            Layout.rightMargin: 18
            name: "chevron.right"
            size: 13
            color: Theme.muted
        }
    }
}
