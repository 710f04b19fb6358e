import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The review log: every answer of the collection or of one deck, newest first, by day, with a
// rating filter. Only the rows in view are built; each day's header stays at the top while its
// day scrolls by.
Rectangle {
    id: page

    // "collection", or "deck" with `deckId`.
    property string scope: "collection"
    property string deckId
    property alias model: log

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

    ListView {
        id: list
        objectName: "walk.logRows"
        anchors.fill: parent
        clip: true
        model: log.shown === "days" ? log.rows : null
        reuseItems: true
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        focus: true
        // Shown whenever the log is longer than the window, not only while it moves.
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        Accessible.role: Accessible.List
        Accessible.name: "Review log"

        Keys.onPressed: function (event) {
            const step = { [Qt.Key_Down]: 40, [Qt.Key_Up]: -40, [Qt.Key_PageDown]: list.height - 60,
                           [Qt.Key_PageUp]: 60 - list.height }[event.key]
            if (event.key === Qt.Key_Home) list.positionViewAtBeginning()
            else if (event.key === Qt.Key_End) list.positionViewAtEnd()
            else if (step !== undefined) list.contentY = Math.max(list.originY,
                Math.min(list.contentY + step, list.originY + list.contentHeight - list.height))
            else return
            event.accepted = true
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
            width: list.width
            columnX: page.columnX
            column: page.column
        }

        footer: Item { width: 1; height: 32 }
    }
}
