import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// Today's priorities: one mixed study session over the priority decks.
AbstractButton {
    id: card

    required property var model

    enabled: model.prioritiesEnabled
    implicitHeight: row.implicitHeight
    scale: down ? 0.99 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    Accessible.role: Accessible.Button
    Accessible.name: "Study Today's priorities"
    Accessible.description: model.prioritiesSentence
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: open()

    signal open()

    background: Rectangle {
        radius: 10
        color: card.down ? CardBox.card2 : Theme.card
        border.width: 1
        border.color: Theme.hair
        clip: true
        Rectangle {
            x: 1
            y: 1
            width: 4
            height: parent.height - 2
            radius: 2
            color: Theme.moss
        }
        FocusRing { target: parent; shown: card.activeFocus }
    }

    contentItem: RowLayout {
        id: row
        spacing: 16
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.topMargin: 15
            Layout.bottomMargin: 15
            spacing: 3
            Text {
                text: "Today's priorities"
                font: Theme.serif(20, Font.DemiBold)
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                text: card.model.prioritiesSentence
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.sans(14)
                color: Theme.muted
            }
        }
        Rectangle {
            Layout.rightMargin: 18
            implicitWidth: studyText.implicitWidth + 24
            implicitHeight: 36
            radius: 6
            color: Theme.moss
            opacity: card.enabled ? 1 : 0.45
            Text {
                id: studyText
                anchors.centerIn: parent
                text: "Study"
                font: Theme.sans(14, Font.DemiBold)
                color: CardBox.onMoss
            }
        }
    }
}
