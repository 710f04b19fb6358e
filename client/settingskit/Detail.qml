import QtQuick
import Tessalo

// A paragraph of secondary text, at most 470 wide. Markup text draws key marks as key caps and
// inline links as links, each a Tab stop; text from outside (`markup: false`) is always plain.
Item {
    id: detail

    property string text
    property real size: 12.5
    property color color: Theme.muted
    property bool markup: true
    readonly property string form: SettingsKit.form(text, markup)
    // Where the paragraph draws its links, read again whenever it is laid out anew.
    readonly property var linkPlaces: {
        if (form !== "linked") return []
        paragraph.text; paragraph.width; paragraph.lineCount; paragraph.contentWidth; paragraph.contentHeight
        return SettingsKit.linkPlaces(paragraph, text)
    }

    implicitWidth: Math.min(470, form === "keys" ? sentence.implicitWidth : paragraph.implicitWidth)
    implicitHeight: form === "keys" ? sentence.height : paragraph.height

    KeySentence {
        id: sentence
        visible: detail.form === "keys"
        width: Math.min(detail.width, 470)
        text: visible ? detail.text : ""
        size: detail.size
        color: detail.color
    }

    Text {
        id: paragraph
        objectName: "paragraph"
        visible: detail.form !== "keys"
        width: Math.min(detail.width, 470)
        text: detail.form === "linked" ? SettingsKit.linked(SettingsKit.glued(detail.text))
                                       : detail.form === "plain" ? SettingsKit.glued(detail.text) : ""
        textFormat: detail.form === "linked" ? Text.StyledText : Text.PlainText
        font: Theme.sans(detail.size)
        color: detail.color
        linkColor: Theme.ink
        wrapMode: Text.Wrap
        onLinkActivated: (link) => SettingsLinks.open(link)

        HoverHandler {
            enabled: detail.form === "linked"
            cursorShape: paragraph.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    Repeater {
        model: detail.linkPlaces
        ParagraphLink {
            required property var modelData
            place: modelData
        }
    }
}
