import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// "Fix this card": one box per filled field of the note, each saved a short pause after typing
// stops, and the status line. While any box has the keyboard focus the study screen's `fixing`
// is set, so its keys leave the card alone; moving between boxes keeps it set.
FocusScope {
    id: fixes

    required property StudySession session
    property alias noteId: model.noteId
    property alias model: model

    implicitHeight: frame.implicitHeight
    onActiveFocusChanged: session.fixing = activeFocus

    FixCardBoxesModel {
        id: model
        store: fixes.session.store
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        implicitHeight: column.implicitHeight + 28
        color: "transparent"
        DashedFrame {
            anchors.fill: parent
            color: Theme.hair
        }

        ColumnLayout {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8

            Text {
                objectName: "fixHeading"
                text: "Fix this card"
                font: Theme.sans(13, Font.DemiBold)
                color: Theme.muted
            }

            Repeater {
                model: model.boxes
                delegate: ColumnLayout {
                    id: box
                    required property int index
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        text: box.modelData.title
                        font: Theme.sans(12.5, Font.DemiBold)
                        color: Theme.ink2
                    }
                    FieldFrame {
                        // What the study screen looks for under a press: one inside a box keeps the fix.
                        readonly property bool fixBox: true
                        Layout.fillWidth: true
                        implicitHeight: Math.max(44, Math.min(field.lineHeight * 6, field.contentHeight) + 20)
                        ScrollView {
                            anchors.fill: parent
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            anchors.topMargin: 4
                            anchors.bottomMargin: 4
                            TextArea {
                                id: field
                                readonly property real lineHeight: fontMetrics.lineSpacing
                                objectName: "walk.fix." + box.modelData.key
                                text: box.modelData.value
                                onTextChanged: model.edit(box.index, text)
                                font: Theme.sans(15)
                                color: Theme.ink
                                wrapMode: TextEdit.Wrap
                                leftPadding: 6
                                rightPadding: 6
                                topPadding: 8
                                bottomPadding: 8
                                background: null
                                selectionColor: Theme.moss
                                selectedTextColor: CardBox.onMoss
                                Accessible.name: box.modelData.title
                                // Tab moves between the boxes; a note's field has no use for a tab.
                                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                                FontMetrics { id: fontMetrics; font: field.font }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "walk.fixStatus"
                Layout.fillWidth: true
                Layout.minimumHeight: 16
                text: model.status
                textFormat: Text.PlainText
                font: Theme.sans(12.5)
                color: model.statusFailed ? Theme.again : Theme.muted
                wrapMode: Text.Wrap
            }
        }
    }
}
