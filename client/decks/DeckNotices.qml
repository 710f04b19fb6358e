import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The notices under the list head: the collection file, the history coming across, and syncing
// that cannot go on. Takes no room when there is none.
ColumnLayout {
    id: notices

    property alias model: model
    property bool active: true

    spacing: 10
    visible: model.any

    DeckListNoticesModel {
        id: model
        store: CurrentStore.store
        active: notices.active
        onPairingRequested: PairingRequest.open()
    }

    NoticeBox {
        Layout.fillWidth: true
        visible: model.fileShown
        title: model.fileTitle
        icon: "exclamationmark.triangle"
        body: model.fileBody
        selectable: true
        BoxButton { text: "Show in Files"; visible: model.showInFilesShown; onClicked: model.showInFiles() }
        BoxButton { text: "Dismiss"; visible: model.dismissShown; onClicked: model.dismiss() }
        BoxButton {
            text: "Write to Support"
            visible: model.supportMail.toString().length > 0
            onClicked: model.writeToSupport()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: model.historyShown
        spacing: 10
        WorkingIndicator { running: model.historyShown; implicitWidth: 16; implicitHeight: 16; tint: Theme.ink2 }
        Text {
            Layout.fillWidth: true
            text: model.historyText
            wrapMode: Text.Wrap
            font: Theme.sans(14)
            color: Theme.ink2
        }
    }

    NoticeBox {
        objectName: "walk.syncNotice"
        Layout.fillWidth: true
        visible: model.syncShown
        title: model.syncTitle
        icon: model.syncIcon
        body: model.syncBody
        BoxButton {
            objectName: "walk.syncAction"
            text: model.syncAction
            kind: "primary"
            onClicked: model.syncActionPressed()
        }
        BoxButton {
            objectName: "walk.useThisDeviceOnly"
            text: "Use This Device Only"
            onClicked: model.useThisDeviceOnly()
        }
    }
}
