import QtQuick
import Tessalo

// A card's picture as a 44 × 44 crop; a soft square until it has loaded, or when it cannot be.
Rectangle {
    id: thumb

    property url source

    implicitWidth: 44
    implicitHeight: 44
    radius: 6
    color: Theme.hairSoft
    clip: true
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        source: thumb.source
        sourceSize: Qt.size(88, 88)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        visible: status === Image.Ready
    }
    // Clipping keeps the picture in the square; the mask rounds it on the row's card colour.
    CornerMask {
        anchors.fill: parent
        radius: thumb.radius
        color: Theme.card
    }
}
