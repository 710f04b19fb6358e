import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tessalo

// The deck list's navigation: the root page, deck pages and the review log pushed over it, the
// study session in a window of its own, and the export flow, which the stack hosts so that a
// page leaving does not drop an export under way.
StackView {
    id: stack

    required property var rootActions
    // While a deck's export runs, the other entries wait; the page of that deck says so.
    readonly property bool exportBusy: exportFlow.model.running
    readonly property string exportingDeckId: exportFlow.model.running ? exportFlow.model.deckId : ""
    readonly property var actions: ({
        newDeck: rootActions.newDeck,
        importDeck: rootActions.importDeck,
        account: rootActions.account,
        settings: rootActions.settings,
        reviewLog: function () { stack.showLog("collection", "") },
        priorities: function (ids, names) { stack.study("", ids, names) }
    })

    function openDeck(deckId, immediate) {
        push(detailPage, { deckId: deckId }, immediate ? StackView.Immediate : StackView.PushTransition)
    }

    function showLog(scope, deckId) {
        if (currentItem && currentItem.objectName === "reviewLog" && currentItem.scope === scope) return
        push(logPage, { scope: scope, deckId: deckId })
    }

    function study(deckId, ids, names) {
        studyWindow.deckId = deckId
        studyWindow.priorityDeckIds = ids
        studyWindow.priorityDeckNames = names
        studyWindow.show()
    }

    function exportDeck(deckId) {
        exportFlow.model.exportDeck(deckId)
    }

    function back() {
        if (depth > 1) pop()
    }

    focus: true
    initialItem: DeckListPage {
        // Sized here, not only by the stack: a stack destroyed with a page it did not make resets
        // that page to its own size, and Qt 6.4 then lays out the torn-down list and crashes
        // (signing out replaces the whole list).
        width: stack.width
        height: stack.height
        actions: stack.actions
        onOpenDeck: function (deckId) { stack.openDeck(deckId) }
    }

    Shortcut {
        sequence: "Alt+Left"
        enabled: stack.depth > 1
        onActivated: stack.back()
    }
    // Escape closes the innermost thing: a pushed page, when no menu or window is open above it.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: stack.depth > 1
        onActivated: stack.back()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: stack.back()
    }

    Connections {
        target: AppRequests
        function onChanged() {
            if (AppRequests.reviewLog && AppRequests.take("reviewLog")) stack.showLog("collection", "")
        }
    }

    Component {
        id: detailPage
        DeckDetailView {
            host: stack
        }
    }

    Component {
        id: logPage
        Page {
            id: log
            objectName: "reviewLog"
            property string scope
            property string deckId
            header: PageBar { onBack: stack.back() }
            StackView.onActivated: focusStart()
            function focusStart() { logView.focusStart() }
            ReviewLogView {
                id: logView
                anchors.fill: parent
                scope: log.scope
                deckId: log.deckId
                bar: log.header
            }
        }
    }

    ExportFlow {
        id: exportFlow
        host: stack
        store: CurrentStore.store
    }

    Window {
        id: studyWindow

        property string deckId
        property var priorityDeckIds: []
        property var priorityDeckNames: []

        title: "Study"
        modality: Qt.WindowModal
        // The session may have left the page's focused control disabled (Study with nothing due).
        onVisibleChanged: if (!visible && stack.currentItem && stack.currentItem.focusStart) stack.currentItem.focusStart()
        transientParent: stack.Window.window
        minimumWidth: Math.min(1000, Screen.desktopAvailableWidth)
        minimumHeight: Math.min(720, Screen.desktopAvailableHeight)
        width: Math.min(1280, Screen.desktopAvailableWidth)
        height: Math.min(900, Screen.desktopAvailableHeight)
        color: Theme.desk

        Loader {
            anchors.fill: parent
            active: studyWindow.visible
            focus: true
            sourceComponent: StudyView {
                focus: true
                deckId: studyWindow.deckId
                priorityDeckIds: studyWindow.priorityDeckIds
                priorityDeckNames: studyWindow.priorityDeckNames
                onFinished: studyWindow.close()
            }
        }
    }
}
