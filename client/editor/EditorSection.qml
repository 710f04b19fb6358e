import QtQuick
import QtQuick.Layouts
import Tessalo

// One group of the card editor's text form: its label, its content on a card box, and the
// footer under it.
ColumnLayout {
    id: section

    property string title
    property string footer
    property color footerColor: Theme.muted
    default property alias content: box.contentData

    spacing: 6

    GroupLabel {
        visible: section.title.length > 0
        text: section.title
    }
    BoxCard {
        id: box
        Layout.fillWidth: true
    }
    Text {
        Layout.fillWidth: true
        visible: text.length > 0
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.sans(13)
        color: section.footerColor
    }
}
