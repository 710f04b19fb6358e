import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The deck list's root page: the masthead pinned on top; under it the list head, the notices,
// then the empty state, or the priorities card, one tile per deck and the footer.
Page {
    id: page

    required property var actions
    // Opens a deck's page.
    signal openDeck(string deckId)

    // Set by focusDecks(): the list takes the keyboard focus once it has a deck.
    property bool decksFocusPending: false

    // After a sheet: the focus goes to the decks themselves, not to whatever control inside the
    // list last held it (the control that opened the sheet may be gone).
    function focusDecks() {
        decksFocusPending = true
        takeDecksFocus()
    }
    function takeDecksFocus() {
        if (!decksFocusPending || list.count === 0) return
        decksFocusPending = false
        list.forceActiveFocus()
        const inside = list.Window.activeFocusItem
        if (inside && inside !== list) inside.focus = false
        if (list.currentIndex < 0) list.currentIndex = 0
    }

    readonly property real column: Math.min(width, 760) - 40
    readonly property real columnX: (width - Math.min(width, 760)) / 2 + 20

    background: Rectangle { color: Theme.desk }

    DeckListPageModel {
        id: pageModel
        store: CurrentStore.store
        active: page.StackView.status === StackView.Active
    }

    DeckListModel {
        id: tiles
        store: CurrentStore.store
        active: page.StackView.status === StackView.Active
    }

    header: Masthead {
        actions: page.actions
    }

    ListView {
        id: list
        objectName: "walk.deckTiles"
        anchors.fill: parent
        clip: true
        model: tiles
        spacing: 10
        focus: true
        keyNavigationEnabled: true
        activeFocusOnTab: tiles.count > 0
        highlightFollowsCurrentItem: false
        currentIndex: -1
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: "Decks"

        Keys.onReturnPressed: openCurrent()
        Keys.onEnterPressed: openCurrent()
        Keys.onSpacePressed: openCurrent()
        Keys.onPressed: function (event) {
            if (event.key === Qt.Key_Home) { currentIndex = 0; event.accepted = true }
            else if (event.key === Qt.Key_End) { currentIndex = count - 1; event.accepted = true }
            else if (event.key === Qt.Key_PageDown) { currentIndex = Math.min(count - 1, currentIndex + 5); event.accepted = true }
            else if (event.key === Qt.Key_PageUp) { currentIndex = Math.max(0, currentIndex - 5); event.accepted = true }
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        onCountChanged: page.takeDecksFocus()
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

        function openCurrent() {
            if (currentItem) page.openDeck(currentItem.deckId)
        }

        header: ColumnLayout {
            onImplicitHeightChanged: if (list.currentIndex < 1) Qt.callLater(list.positionViewAtBeginning)
            x: page.columnX
            width: page.column
            spacing: 0

            GridLayout {
                id: head
                Layout.fillWidth: true
                Layout.topMargin: 18
                readonly property bool narrow: heading.implicitWidth + buttons.implicitWidth + 28 > page.column
                columns: narrow ? 1 : 2
                rowSpacing: 12
                columnSpacing: 16
                DeskHeading {
                    id: heading
                    Layout.fillWidth: true
                    text: "Decks"
                    size: 34
                }
                ButtonRow {
                    id: buttons
                    // Under the heading it may fall back to a column when even that is too narrow.
                    Layout.fillWidth: head.narrow
                    Layout.alignment: head.narrow ? Qt.AlignLeft : Qt.AlignRight | Qt.AlignBottom
                    Layout.bottomMargin: head.narrow ? 0 : 6
                    spacing: 10
                    BoxButton { objectName: "walk.import"; text: "Import"; size: "small"; onClicked: page.actions.importDeck() }
                    BoxButton {
                        objectName: "walk.newDeck"
                        text: "New Deck"
                        kind: "primary"
                        size: "small"
                        visible: pageModel.local
                        onClicked: page.actions.newDeck()
                    }
                }
            }

            DeckNotices {
                Layout.fillWidth: true
                Layout.topMargin: visible ? 16 : 0
                active: page.StackView.status === StackView.Active
            }

            DeckListEmpty {
                Layout.fillWidth: true
                Layout.maximumWidth: 560
                Layout.topMargin: 18
                visible: pageModel.empty
                model: pageModel
                actions: page.actions
            }

            PrioritiesCard {
                Layout.fillWidth: true
                Layout.topMargin: 18
                visible: !pageModel.empty && tiles.prioritiesShown
                model: tiles
                onOpen: page.actions.priorities(tiles.priorityDeckIds, tiles.priorityDeckNames)
            }

            Item {
                implicitHeight: pageModel.empty ? 0 : (tiles.prioritiesShown ? 14 : 18)
            }
        }

        delegate: Item {
            id: slot
            required property int index
            required property string deckId
            required property string name
            required property string tag
            required property string counts
            required property string readIn
            required property string glance
            required property int mastery
            required property string dueText
            required property bool dueLit
            required property string accessibleName

            width: ListView.view.width
            implicitHeight: deckTile.implicitHeight

            DeckTile {
                id: deckTile
                x: page.columnX
                width: page.column
                name: slot.name
                tag: slot.tag
                counts: slot.counts
                readIn: slot.readIn
                glance: slot.glance
                mastery: slot.mastery
                dueText: slot.dueText
                dueLit: slot.dueLit
                accessibleName: slot.accessibleName
                current: slot.ListView.isCurrentItem
                focusPolicy: Qt.NoFocus
                onClicked: {
                    list.currentIndex = slot.index
                    page.openDeck(slot.deckId)
                }
            }
        }

        footer: ColumnLayout {
            x: page.columnX
            width: page.column
            visible: !pageModel.empty
            spacing: 6

            Item { implicitHeight: 16 }
            Repeater {
                model: pageModel.facts
                Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    wrapMode: Text.Wrap
                    font: Theme.mono(13)
                    color: Theme.muted
                }
            }
            ChevronLink {
                text: "Review log"
                onClicked: page.actions.reviewLog()
            }
            Item { implicitHeight: 32 }
        }
    }
}
