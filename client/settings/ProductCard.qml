import QtQuick
import QtQuick.Layouts
import Tessalo

// The About pane's first card: the mark, what Tessalo is, which build this is, and its links.
SettingsCard {
    id: card

    required property AboutPaneModel words

    title: "Tessalo"

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 18
        spacing: 16

        Mark {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6

            Text {
                Layout.fillWidth: true
                text: card.words.tagline
                font: Theme.serif(19, Font.Medium)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            Text {
                Layout.fillWidth: true
                text: card.words.subline
                font: Theme.sans(13)
                color: Theme.ink2
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            TextEdit {
                objectName: "versionLine"
                Layout.fillWidth: true
                text: card.words.versionLine
                font: Theme.mono(12)
                color: Theme.muted
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
            }
        }
    }

    RowRule {}

    // One line while the three fit, else site and support above the credit.
    GridLayout {
        id: links

        readonly property bool oneLine: card.width - 36 >= site.implicitWidth + support.implicitWidth + credit.implicitWidth + 44

        Layout.fillWidth: true
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        columns: oneLine ? 4 : 2
        columnSpacing: 22
        rowSpacing: 10

        LinkButton {
            id: site
            text: card.words.siteHost
            url: card.words.siteURL
        }

        LinkButton {
            id: support
            text: "Support"
            url: card.words.supportURL
        }

        Row {
            id: credit
            objectName: "credit"
            Layout.columnSpan: links.oneLine ? 1 : 2
            spacing: 4

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "by"
                font: Theme.sans(13.5)
                color: Theme.muted
                textFormat: Text.PlainText
            }

            LinkButton {
                anchors.verticalCenter: parent.verticalCenter
                text: "Quillmoth"
                url: card.words.studioURL
            }
        }

        Item {
            visible: links.oneLine
            Layout.fillWidth: true
        }
    }
}
