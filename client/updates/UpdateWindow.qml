import QtQuick
import QtQuick.Window
import Tessalo

// The update window: fixed 600×540 with the system's title bar, moved by its background too;
// closing it asks the session, which decides by stage whether and how the conversation ends.
Window {
    id: window

    property UpdateSession session

    objectName: "update"
    title: "Tessalo Update"
    width: 600
    height: 540
    minimumWidth: 600
    maximumWidth: 600
    minimumHeight: 540
    maximumHeight: 540
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: Theme.desk

    UpdateView {
        anchors.fill: parent
        session: window.session
    }

    WindowDrag {}

    onClosing: close => {
        close.accepted = false
        window.session.requestClose()
    }
}
