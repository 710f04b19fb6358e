import QtQuick
import Tessalo

// The whole window when the collection could not be opened: why, and the ways on.
Item {
    id: view

    required property RootModel model

    PaperGrid {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 560)
        spacing: 16

        Text {
            objectName: "walk.failureTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font: Theme.serif(28)
            color: Theme.ink
            text: view.model.failureTitle
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 380)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font: Theme.sans(13)
            color: Theme.ink2
            text: view.model.failureMessage
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            LedgerButton {
                objectName: "walk.retry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.model.retryTitle
                onClicked: view.model.retry()
            }
            LedgerButton {
                objectName: "walk.useThisDeviceOnly"
                anchors.horizontalCenter: parent.horizontalCenter
                quiet: true
                text: view.model.localTitle
                onClicked: view.model.useThisDeviceOnly()
            }
        }
    }
}
