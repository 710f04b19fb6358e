import QtQuick
import Tessalo

// The release notes, read-only, on the card colour: rich text the view model made from the
// notes' bytes, scrolled in a Flickable under the kit's fades. Links open outside only through
// the view model.
Item {
    id: notes

    property UpdateViewModel model

    Flickable {
        id: flick
        objectName: "notesFlick"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Text {
            id: body
            objectName: "notesText"
            width: flick.width
            // Alike on every side: rich text has no page margin above its first block to make up
            // the difference a web page's would.
            padding: 18
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            text: notes.model ? notes.model.notesText : ""
            font: Theme.sans(14)
            color: Theme.ink
            linkColor: Theme.moss
            Accessible.name: "Release notes"
            onLinkActivated: link => notes.model.openLink(link)

            HoverHandler {
                cursorShape: body.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }

    ScrollFade {
        anchors.fill: parent
        flickable: flick
        color: Theme.card
        fadeHeight: 84
        cue: Theme.muted
    }
}
