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
        objectName: "deckTiles"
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
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

        function openCurrent() {
            if (currentItem) page.openDeck(currentItem.deckId)
        }

        header: ColumnLayout {
            x: page.columnX
            width: page.column
            spacing: 0

            Flow {
                id: head
                Layout.fillWidth: true
                Layout.topMargin: 18
                spacing: 12
                readonly property bool narrow: heading.implicitWidth + buttons.implicitWidth + 28 > width
                DeskTitle {
                    id: heading
                    width: head.narrow ? head.width : head.width - buttons.implicitWidth - 12
                    text: "Decks"
                    size: 34
                }
                RowLayout {
                    id: buttons
                    spacing: 10
                    DeckButton { text: "Import"; small: true; onClicked: page.actions.importDeck() }
                    DeckButton {
                        text: "New Deck"
                        primary: true
                        small: true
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
