import QtQuick
import QtQuick.Controls
import Tessalo

// The whole window when the collection could not be opened: why, and the ways on.
Rectangle {
    id: view

    required property RootModel model

    color: Theme.paper

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 520)
        spacing: 16

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font: Theme.serif(28)
            color: Theme.ink
            text: view.model.failureTitle
        }
        Label {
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
            Button {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.model.retryTitle
                onClicked: view.model.retry()
            }
            Button {
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: view.model.localTitle
                onClicked: view.model.useThisDeviceOnly()
            }
        }
    }
}
