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
            topPadding: 4
            leftPadding: 18
            rightPadding: 18
            bottomPadding: 18
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            text: notes.model ? notes.model.notesText : ""
            font: Theme.sans(13.5)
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
