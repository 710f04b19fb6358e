import QtQuick
import QtQuick.Controls
import Tessalo

// The one view that draws a card's picture, fitted inside the space it is given with its aspect
// ratio kept. A file on this computer is read through the shared picture cache and shows a
// missing-picture line when it cannot be read; a web address loads in the background behind a
// progress indicator, which stays when it fails. With no URL only the indicator shows.
Item {
    id: view

    property url url
    readonly property bool local: picked.local
    readonly property bool shown: picture.status === Image.Ready
    readonly property bool missing: local && picture.status === Image.Error
    // The fitted picture's own rectangle within the view, for what is drawn over it.
    readonly property rect paintedRect: Qt.rect((width - picture.paintedWidth) / 2,
                                                (height - picture.paintedHeight) / 2,
                                                picture.paintedWidth, picture.paintedHeight)
    readonly property size sourceSize: picture.sourceSize

    CardPictureSource {
        id: picked
        url: view.url
    }

    implicitWidth: picture.implicitWidth
    implicitHeight: picture.implicitHeight

    Image {
        id: picture
        anchors.fill: parent
        source: picked.source
        fillMode: Image.PreserveAspectFit
        // The shared cache decides what is kept; a local read is synchronous, as is its first decode.
        cache: false
        asynchronous: !view.local
        smooth: true
        mipmap: true
    }

    Text {
        objectName: "missingText"
        anchors.fill: parent
        anchors.margins: 16
        visible: view.missing
        text: picked.missingText
        font: Theme.sans(14)
        color: Theme.muted
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    WorkingIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        implicitWidth: 24
        implicitHeight: 24
        running: !view.local && !view.shown
        visible: running
    }
}
