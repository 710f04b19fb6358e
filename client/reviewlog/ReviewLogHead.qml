import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The top of the review log: heading, facts line and note, then the filter row, or the card that
// says the scope has no answers or none passes the filter.
ColumnLayout {
    id: head

    required property ReviewLogModel model

    spacing: 0

    DeskHeading {
        objectName: "walk.logHeading"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Review log"
        size: 32
    }
    Flow {
        objectName: "logFacts"
        Layout.fillWidth: true
        Layout.topMargin: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: head.model.scopeName + ", " + head.model.countText
        Text {
            text: head.model.scopeName
            textFormat: Text.PlainText
            font: Theme.mono(15, Font.Medium)
            color: Theme.ink2
            width: Math.min(implicitWidth, head.width)
            wrapMode: Text.Wrap
        }
        Text {
            text: "  \u00B7  "
            textFormat: Text.PlainText
            font: Theme.mono(15, Font.Medium)
            color: Theme.muted
        }
        Text {
            text: head.model.countText
            font: Theme.mono(15, Font.Medium)
            color: Theme.ink2
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Every answer, newest first, with what it bought. The log is never rewritten."
        font: Theme.sans(14)
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    BoxCard {
        objectName: "logEmpty"
        visible: head.model.shown === "empty"
        Layout.fillWidth: true
        Layout.topMargin: 22
        padding: 20
        ColumnLayout {
            width: parent.width
            spacing: 8
            Text {
                text: "Nothing answered yet."
                font: Theme.serif(24, Font.Medium)
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                text: head.model.emptyText
                font: Theme.sans(15)
                color: Theme.ink2
                wrapMode: Text.Wrap
            }
        }
    }

    RowLayout {
        objectName: "logFilters"
        visible: head.model.shown !== "empty"
        Layout.topMargin: 16
        Layout.maximumWidth: 440
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: head.model.filterTitles
            delegate: FilterButton {
                required property int index
                required property string modelData
                objectName: "walk.filter." + modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: modelData
                current: head.model.filter === index
                onClicked: head.model.filter = index
            }
        }
    }

    BoxCard {
        objectName: "logNothing"
        visible: head.model.shown === "nothing"
        Layout.fillWidth: true
        Layout.topMargin: 22
        padding: 20
        ColumnLayout {
            width: parent.width
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: head.model.nothingText
                font: Theme.serif(22, Font.Medium)
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            BoxButton {
                objectName: "walk.showAll"
                Layout.topMargin: 4
                text: "Show All"
                kind: "secondary"
                size: "small"
                onClicked: head.model.filter = 0
            }
        }
    }

    Item { implicitHeight: 4 }
}
