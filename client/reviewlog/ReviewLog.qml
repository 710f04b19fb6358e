import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The review log: every answer of the collection or of one deck, newest first, by day, with a
// rating filter. Only the rows in view are built; each day's header stays at the top while its
// day scrolls by. The keyboard reads it a row at a time.
Rectangle {
    id: page

    // "collection", or "deck" with `deckId`.
    property string scope: "collection"
    property string deckId
    property alias model: log
    // The controls above the log, first in reading order: the page's bar.
    property Item bar: null
    // The log was opened before its answers were read: the keyboard starts once they are.
    property bool startWhenLoaded: false

    readonly property real band: Math.min(width, 760)
    readonly property real column: band - 40
    readonly property real columnX: (width - band) / 2 + 20

    color: Theme.desk

    ReviewLogModel {
        id: log
        store: CurrentStore.store
        scope: page.scope
        deckId: page.scope === "deck" ? page.deckId : ""
        active: page.visible
    }

    // Reading order: the bar, the log's head (the filters, Show All), then the rows.
    TabOrder {
        id: order
        stops: [page.bar, list.headerItem, list]
        home: list.count > 0 ? list : page.bar
    }

    // Where the keyboard starts when the log opens: on its newest answer, so that the arrows read
    // on down the log at once; with no answer to show, on the bar.
    function focusStart() {
        startWhenLoaded = log.reloads === 0
        if (!startWhenLoaded) order.enter(order.home)
    }
    Connections {
        target: log
        function onChanged() {
            if (page.startWhenLoaded && log.reloads > 0) Qt.callLater(page.focusStart)
        }
    }

    // A new set of rows makes its current row take the keyboard: unless the keyboard is on a row
    // already, the new rows have none until the list is entered again.
    Connections {
        target: log.rows
        function onModelAboutToBeReset() {
            if (!(list.currentItem && list.currentItem.activeFocus)) list.currentIndex = -1
        }
        function onModelReset() {
            if (list.currentIndex >= list.count) list.currentIndex = list.count - 1
        }
    }

    // Measures the day's heading that stays over the top of the list.
    DayHeader {
        id: pinnedHeading
        visible: false
        title: "Today"
        count: "1 answer"
    }

    ListView {
        id: list
        objectName: "walk.logRows"
        anchors.fill: parent
        clip: true
        model: log.shown === "days" ? log.rows : null
        reuseItems: true
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        currentIndex: -1
        activeFocusOnTab: count > 0
        focus: true
        // Shown whenever the log is longer than the window, not only while it moves.
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        Accessible.role: Accessible.List
        Accessible.name: "Review log"

        // Keys from the controls of the head pass through the list on their way up; only those
        // pressed on a row move between rows. A click on a row does nothing, and so does Return.
        Keys.onPressed: function (event) {
            const onRow = currentItem !== null && currentItem.activeFocus
            const navigation = [Qt.Key_Up, Qt.Key_Down, Qt.Key_Home, Qt.Key_End, Qt.Key_PageUp, Qt.Key_PageDown,
                                Qt.Key_Return, Qt.Key_Enter]
            if (!navigation.includes(event.key)) return
            event.accepted = true
            if (!onRow) return
            if (event.key === Qt.Key_Home) currentIndex = 0
            else if (event.key === Qt.Key_End) currentIndex = count - 1
            else if (event.key === Qt.Key_PageDown) currentIndex = Math.min(count - 1, currentIndex + 8)
            else if (event.key === Qt.Key_PageUp) currentIndex = Math.max(0, currentIndex - 8)
            // Up on the newest answer shows the head above it.
            else if (event.key === Qt.Key_Up && currentIndex === 0) positionViewAtBeginning()
            else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) event.accepted = false
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        onCurrentIndexChanged: revealCurrent()
        // Rows grow when their intervals arrive: the one the keyboard is on stays in full view,
        // whether it grows or rows above it do.
        Connections {
            target: list.currentItem
            function onHeightChanged() { list.keepCurrentInView() }
            function onYChanged() { list.keepCurrentInView() }
        }
        function keepCurrentInView() {
            if (currentItem && currentItem.activeFocus) Qt.callLater(revealCurrent)
        }

        // The current row in full view, clear of the day's heading pinned over the top.
        function revealCurrent() {
            if (currentIndex <= 0) {
                if (currentIndex === 0) positionViewAtBeginning()
                return
            }
            positionViewAtIndex(currentIndex, ListView.Contain)
            const row = currentItem
            if (!row) return
            // A little of the next row shows below, so the eye sees the log goes on.
            const below = row.y + row.height + 8 - height
            if (below > contentY) contentY = Math.min(below, originY + contentHeight - height)
            if (row.y < contentY + pinnedHeading.implicitHeight) {
                contentY = Math.max(originY, row.y - pinnedHeading.implicitHeight)
            }
        }

        header: ReviewLogHead {
            x: page.columnX
            width: page.column
            model: log
        }

        section.property: "day"
        section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
        section.delegate: DayHeader {
            width: list.width
            columnX: page.columnX
            column: page.column
            title: log.rows.dayTitle(section)
            count: log.rows.dayCount(section)
        }

        delegate: ReviewLogRow {
            objectName: "walk.logRow." + index
            width: list.width
            columnX: page.columnX
            column: page.column
        }

        footer: Item { width: 1; height: 32 }
    }
}
