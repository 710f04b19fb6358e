import QtQuick
import QtQuick.Layouts
import Tessalo

// A text card's picture, at most 300 high, its corners rounded.
Item {
    id: view

    property url source

    implicitHeight: Math.min(300, picture.implicitHeight > 0 && picture.implicitWidth > 0
                             ? width * picture.implicitHeight / picture.implicitWidth : 0)

    Image {
        id: picture
        anchors.fill: parent
        source: view.source
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        layer.enabled: true
        layer.smooth: true
    }
}
