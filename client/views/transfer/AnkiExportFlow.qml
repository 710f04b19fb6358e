import QtQuick

// Stand-in for the export flow until it is built: it holds a request for a moment, then clears it.
Item {
    id: flow

    // null, or {id, deckId}; the flow calls `finished` when it is done with it.
    property var request: null
    property int holdMs: 1200
    signal finished()

    Timer {
        running: flow.request !== null
        interval: flow.holdMs
        onTriggered: flow.finished()
    }
}
