import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The report sheet over the study screen: which card is meant, the message box and Send or
// Cancel. Escape closes only the sheet; a send under way goes on without it.
Sheet {
    id: sheet

    property alias row: report.row
    property alias model: report

    title: "Report a problem"

    ReportSheetModel {
        id: report
        onSent: sheet.accept()
    }

    onVisibleChanged: if (visible) editor.forceActiveFocus()

    ColumnLayout {
        width: Math.max(420, implicitWidth)
        height: Math.max(360, implicitHeight)
        spacing: 14

        ColumnLayout {
            Layout.margins: 24
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            DeskHeading {
                Layout.fillWidth: true
                text: "Report a problem"
                size: 28
            }
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 372
                text: report.cardText
                textFormat: Text.PlainText
                font: Theme.serif(18)
                color: Theme.ink2
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                text: "What is wrong with this card?"
                font: Theme.sans(13.5, Font.DemiBold)
                color: Theme.ink2
            }
            FieldFrame {
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                focused: editor.activeFocus

                Text {
                    visible: report.message.length === 0
                    x: 12
                    y: 10
                    text: "EX: The answer is spelled wrong."
                    font: Theme.sans(16)
                    color: Theme.muted
                }
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 6
                    TextArea {
                        id: editor
                        objectName: "walk.reportMessage"
                        text: report.message
                        onTextChanged: report.message = text
                        font: Theme.sans(16)
                        color: Theme.ink
                        wrapMode: TextEdit.Wrap
                        leftPadding: 6
                        topPadding: 4
                        background: null
                        selectionColor: Theme.moss
                        selectedTextColor: CardBox.onMoss
                        Accessible.name: "What is wrong with this card?"
                    }
                }
            }
            Text {
                objectName: "reportError"
                visible: report.error.length > 0
                Layout.fillWidth: true
                text: report.error
                textFormat: Text.PlainText
                font: Theme.sans(14, Font.Medium)
                color: Theme.again
                wrapMode: Text.Wrap
            }
            EqualWidthRow {
                Layout.fillWidth: true
                spacing: 10
                stretch: true
                BoxButton {
                    objectName: "walk.reportSend"
                    text: report.sendTitle
                    kind: "primary"
                    stretch: true
                    enabled: report.canSend
                    onClicked: report.send()
                }
                BoxButton {
                    objectName: "walk.reportCancel"
                    text: "Cancel"
                    kind: "secondary"
                    stretch: true
                    onClicked: sheet.reject()
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
