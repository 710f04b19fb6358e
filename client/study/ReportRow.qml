import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// The report row under a studied card: what was reported about it and the service's answer, and
// the link that opens the report sheet; a card can be reported again.
ColumnLayout {
    id: row

    required property StudySession session
    property alias model: report

    spacing: 2

    ReportRowModel {
        id: report
        store: row.session.store
        cardId: row.session.currentCardId
    }

    Text {
        objectName: "walk.reportLine"
        visible: report.line.length > 0
        Layout.fillWidth: true
        text: report.line
        textFormat: Text.PlainText
        font: Theme.sans(13)
        color: report.lineColor === "moss" ? Theme.moss : Theme.ink2
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: link.implicitHeight
        T.Button {
            id: link
            objectName: "walk.reportProblem"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: label.implicitWidth + 8
            implicitHeight: 44
            text: "Report a Problem"
            focusPolicy: Qt.TabFocus
            onClicked: report.writing = true
            contentItem: Text {
                id: label
                text: link.text
                font: Theme.sans(13, Font.Medium)
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Rectangle {
                    anchors.top: parent.baseline
                    anchors.topMargin: 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.contentWidth
                    height: 1
                    color: Qt.rgba(Theme.muted.r, Theme.muted.g, Theme.muted.b, 0.5)
                }
            }
            background: FocusRing {
                target: null
                anchors.fill: parent
                shown: link.activeFocus
            }
        }
    }

    Loader {
        active: report.writing
        sourceComponent: ReportSheet {
            row: report
            onAccepted: report.writing = false
            onRejected: report.writing = false
            Component.onCompleted: open()
        }
    }
}
