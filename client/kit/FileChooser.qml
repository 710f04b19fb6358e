import QtQuick
import QtQuick.Dialogs
import QtQuick.Window
import Tessalo

// Choosing a file to open or a place to save one, with the desktop's own chooser where the session
// offers it (the XDG desktop portal) and Qt's dialog, in the application's colours and fonts,
// where it does not. It reads like Qt's FileDialog: set the properties, call open(), read
// selectedFile on accepted. It draws nothing itself; placed in a screen it finds its window there.
Item {
    id: chooser

    property string title
    property string acceptLabel
    property int fileMode: FileDialog.OpenFile
    property var nameFilters: []
    // Where the chooser starts; the home folder when empty.
    property url currentFolder
    // In: the name offered for saving. Out: the file chosen.
    property url selectedFile
    property string defaultSuffix
    property int options: 0
    property int modality: Qt.WindowModal
    // The window the chooser belongs to; the one it is placed in when none is given.
    property var parentWindow: null
    readonly property var hostWindow: parentWindow ? parentWindow : Window.window
    readonly property bool saving: fileMode === FileDialog.SaveFile
    readonly property url startFolder: currentFolder.toString().length > 0 ? currentFolder : portal.homeFolder
    // The last answer came from the desktop's chooser, which asks itself before a file is replaced.
    property bool answeredByDesktop: false

    signal accepted()
    signal rejected()

    function open() {
        const name = decodeURIComponent(chooser.selectedFile.toString().split("/").pop())
        portal.ask(chooser.saving, chooser.title, chooser.acceptLabel, chooser.nameFilters, chooser.startFolder,
                   name, chooser.hostWindow)
    }

    function close() {
        fallback.close()
    }

    visible: false

    PortalFileChooser {
        id: portal
        onChosen: file => {
            chooser.answeredByDesktop = true
            chooser.selectedFile = file
            chooser.accepted()
        }
        onCancelled: chooser.rejected()
        onUnavailable: {
            fallback.currentFolder = chooser.startFolder
            if (chooser.saving) fallback.selectedFile = chooser.selectedFile
            fallback.open()
        }
    }

    FileDialog {
        id: fallback
        objectName: "fallbackDialog"
        title: chooser.title
        acceptLabel: chooser.acceptLabel
        fileMode: chooser.fileMode
        nameFilters: chooser.nameFilters
        defaultSuffix: chooser.defaultSuffix
        parentWindow: chooser.hostWindow
        modality: chooser.modality
        options: chooser.options
        onAccepted: {
            chooser.answeredByDesktop = false
            chooser.selectedFile = selectedFile
            chooser.accepted()
        }
        onRejected: chooser.rejected()
    }
}
