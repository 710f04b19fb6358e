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

    // Where the keyboard starts: the first deck when there are decks, else New Deck (Import when
    // signed in). Asked for when the page shows and after a sheet; the decks may arrive later, and
    // the focus follows them once, unless the user has moved it meanwhile.
    property bool decksFocusPending: false
    function focusDecks() {
        decksFocusPending = true
        takeDecksFocus()
    }
    function takeDecksFocus() {
        if (list.count > 0) {
            decksFocusPending = false
            order.enter(list)
        } else if (list.headerItem) {
            order.enter(list.headerItem.startButton)
        }
    }
    function focusStart() { focusDecks() }
    function decksArrived() {
        if (!decksFocusPending) return
        const focus = page.Window.activeFocusItem
        if (!focus || (list.headerItem && focus === list.headerItem.startButton)) takeDecksFocus()
        else decksFocusPending = false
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

    // Reading order: the masthead, the list head with the notices, empty state and priorities
    // card under it, the decks, then the footer's link.
    TabOrder {
        id: order
        stops: [page.header, list.headerItem, list, list.footerItem]
        home: list.count > 0 ? list : list.headerItem ? list.headerItem.startButton : null
    }

    StackView.onActivated: focusDecks()

    ListView {
        id: list
        objectName: "walk.deckTiles"
        anchors.fill: parent
        clip: true
        model: tiles
        spacing: 10
        keyNavigationEnabled: true
        activeFocusOnTab: tiles.count > 0
        highlightFollowsCurrentItem: false
        currentIndex: -1
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: "Decks"

        // Keys from the controls of the list's head and foot pass through the list on their way
        // up; only those pressed on a deck move between decks or open one.
        Keys.onPressed: function (event) {
            const onDeck = currentItem !== null && currentItem.activeFocus
            const navigation = [Qt.Key_Up, Qt.Key_Down, Qt.Key_Home, Qt.Key_End, Qt.Key_PageUp, Qt.Key_PageDown,
                                Qt.Key_Return, Qt.Key_Enter]
            if (!navigation.includes(event.key)) return
            event.accepted = true
            if (!onDeck) return
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) openCurrent()
            else if (event.key === Qt.Key_Home) currentIndex = 0
            else if (event.key === Qt.Key_End) currentIndex = count - 1
            else if (event.key === Qt.Key_PageDown) currentIndex = Math.min(count - 1, currentIndex + 5)
            else if (event.key === Qt.Key_PageUp) currentIndex = Math.max(0, currentIndex - 5)
            else event.accepted = false
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        onCountChanged: page.decksArrived()
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

        function openCurrent() {
            if (currentItem) page.openDeck(currentItem.deckId)
        }

        header: ColumnLayout {
            readonly property Item startButton: pageModel.local ? newDeckButton : importButton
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
                    BoxButton { id: importButton; objectName: "walk.import"; text: "Import"; size: "small"; onClicked: page.actions.importDeck() }
                    BoxButton {
                        id: newDeckButton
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

        delegate: DeckTile {
            required property int index
            required property string deckId

            x: page.columnX
            width: page.column
            // The ring shows on the current deck while the keyboard is on the decks.
            current: activeFocus
            focusPolicy: Qt.NoFocus
            onClicked: {
                list.currentIndex = index
                page.openDeck(deckId)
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
                objectName: "walk.reviewLog"
                text: "Review log"
                onClicked: page.actions.reviewLog()
            }
            Item { implicitHeight: 32 }
        }
    }
}
