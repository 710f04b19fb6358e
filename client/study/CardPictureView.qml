import QtQuick
import QtQuick.Layouts
import Tessalo

// A text card's picture, at most 300 high, its corners rounded on the card; a picture that cannot
// be read keeps room for the line that says so, and one still loading from the web for its
// progress indicator.
Item {
    id: view

    property url source

    implicitHeight: picture.implicitWidth > 0 && picture.implicitHeight > 0
                    ? Math.min(300, width * picture.implicitHeight / picture.implicitWidth)
                    : picture.missing ? 60 : picture.local ? 0 : 48

    CardPicture {
        id: picture
        anchors.fill: parent
        url: view.source
    }
    CornerMask {
        anchors.fill: parent
        visible: picture.shown
        area: picture.paintedRect
        radius: 8
        color: Theme.card
    }
}
