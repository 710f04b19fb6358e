import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// One deck's page: heading, facts, Study and Add Card, the review-log link, the cards (only the
// rows in view are built) or the empty state, the web link when signed in, and the More menu.
Page {
    id: page

    required property string deckId
    // The stack: it opens the review log, the study session and the export flow.
    required property var host

    background: Rectangle { color: Theme.desk }
    readonly property real column: Math.min(width, 760) - 40
    readonly property real columnX: (width - Math.min(width, 760)) / 2 + 20

    DeckPageModel {
        id: deck
        store: CurrentStore.store
        deckId: page.deckId
        active: page.StackView.status === StackView.Active && !sheet.visible && !confirm.visible
        exporting: page.host.exportingDeckId === page.deckId
    }

    header: PageBar {
        onBack: page.host.back()
        BarButton {
            id: moreButton
            objectName: "walk.more"
            text: "More"
            symbol: "ellipsis"
            icon.width: 18
            icon.height: 18
            display: AbstractButton.IconOnly
            onClicked: moreMenu.open()
            BoxMenu {
                id: moreMenu
                y: moreButton.height
                MenuItem {
                    objectName: "walk.exportDeck"
                    text: "Export Deck\u2026"
                    icon.source: Theme.iconSource("square.and.arrow.up", Theme.ink)
                    icon.color: "transparent"
                    enabled: !page.host.exportBusy
                    onTriggered: page.host.exportDeck(page.deckId)
                }
                MenuSeparator { visible: deck.local; height: visible ? implicitHeight : 0 }
                MenuItem {
                    objectName: "walk.editDeck"
                    text: "Edit Deck"
                    icon.source: Theme.iconSource("pencil", Theme.ink)
                    icon.color: "transparent"
                    visible: deck.local
                    height: visible ? implicitHeight : 0
                    onTriggered: sheet.show(editorComponent, {})
                }
                MenuItem {
                    objectName: "walk.deleteDeck"
                    text: "Delete Deck"
                    // Destructive: in the colour of what cannot be undone.
                    icon.source: Theme.iconSource("trash", Theme.again)
                    icon.color: "transparent"
                    palette.windowText: Theme.again
                    palette.highlightedText: Theme.again
                    visible: deck.local
                    height: visible ? implicitHeight : 0
                    onTriggered: confirm.open()
                }
            }
        }
    }

    // Reading order: the bar, the head (Study, Add Card, the review-log link, the empty state), the
    // cards, then the web link.
    TabOrder {
        id: order
        stops: [page.header, cards.headerItem, cards, cards.footerItem]
        home: cards.headerItem ? cards.headerItem.startButton : null
    }

    // Where the keyboard starts: Study when there is something to study, else Add Card, else the
    // review log. Also after the study session, which may leave Study disabled.
    function focusStart() {
        if (cards.headerItem) order.enter(cards.headerItem.startButton)
    }
    // Later than the stack, which hands the page the focus once it is in place.
    StackView.onActivated: Qt.callLater(focusStart)

    // The card editor is a window of its own: it is larger than the main window may be.
    function editCard(cardId) {
        const editor = cardEditorComponent.createObject(page, { cardId: cardId })
        editor.open()
    }

    ListView {
        id: cards
        objectName: "walk.cardRows"
        anchors.fill: parent
        clip: true
        model: deck.cards
        reuseItems: true
        cacheBuffer: 400
        keyNavigationEnabled: true
        // Signed in, the rows open nothing and are passed over.
        activeFocusOnTab: count > 0 && deck.local
        currentIndex: -1
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: "Cards"

        // Keys from the controls of the list's head and foot pass through the list on their way
        // up; only those pressed on a card move between cards or open one.
        Keys.onPressed: function (event) {
            const onCard = currentItem !== null && currentItem.activeFocus
            const navigation = [Qt.Key_Up, Qt.Key_Down, Qt.Key_Home, Qt.Key_End, Qt.Key_PageUp, Qt.Key_PageDown,
                                Qt.Key_Return, Qt.Key_Enter]
            if (!navigation.includes(event.key)) return
            event.accepted = true
            if (!onCard) return
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) editCurrent()
            else if (event.key === Qt.Key_Home) currentIndex = 0
            else if (event.key === Qt.Key_End) currentIndex = count - 1
            else if (event.key === Qt.Key_PageDown) currentIndex = Math.min(count - 1, currentIndex + 8)
            else if (event.key === Qt.Key_PageUp) currentIndex = Math.max(0, currentIndex - 8)
            else event.accepted = false
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

        function editCurrent() {
            if (currentItem && deck.local) page.editCard(currentItem.cardId)
        }

        header: ColumnLayout {
            readonly property Item startButton: studyButton.enabled ? studyButton
                                              : addCardButton.visible ? addCardButton : reviewLink
            onImplicitHeightChanged: if (cards.currentIndex < 1) Qt.callLater(cards.positionViewAtBeginning)
            x: page.columnX
            width: page.column
            spacing: 8

            DeskHeading {
                objectName: "walk.deckHeading"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: deck.name
                size: 32
            }
            Flow {
                Layout.fillWidth: true
                spacing: 0
                Accessible.role: Accessible.StaticText
                Accessible.name: deck.factsName
                Text { text: deck.cardsText; font: Theme.mono(15, Font.Medium); color: Theme.ink2 }
                Text { text: "  \u00b7  "; font: Theme.mono(15, Font.Medium); color: Theme.muted }
                Text { text: deck.dueText; font: Theme.mono(15, Font.Medium); color: deck.dueLit ? Theme.moss : Theme.muted }
                Text { visible: deck.readIn.length > 0; text: "  \u00b7  "; font: Theme.mono(15, Font.Medium); color: Theme.muted }
                Text {
                    visible: deck.readIn.length > 0
                    text: deck.readIn
                    textFormat: Text.PlainText
                    font: Theme.mono(15, Font.Medium)
                    color: Theme.ink2
                }
            }
            RowLayout {
                visible: deck.exporting
                spacing: 8
                WorkingIndicator { running: deck.exporting; implicitWidth: 16; implicitHeight: 16; tint: Theme.ink2 }
                Text { text: deck.exportingText; textFormat: Text.PlainText; font: Theme.sans(14); color: Theme.muted }
            }
            ButtonRow {
                Layout.topMargin: 10
                Layout.fillWidth: true
                Layout.maximumWidth: deck.local ? 420 : 260
                spacing: 10
                stretch: true
                BoxButton {
                    id: studyButton
                    objectName: "walk.study"
                    kind: "primary"
                    text: deck.studyText
                    enabled: deck.studyEnabled
                    onClicked: page.host.study(page.deckId, [], [])
                }
                BoxButton {
                    id: addCardButton
                    objectName: "walk.addCard"
                    visible: deck.local
                    text: "Add Card"
                    onClicked: page.editCard("")
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 2
                visible: deck.historyNoteShown
                text: "Studying opens once this device has your whole history."
                wrapMode: Text.Wrap
                font: Theme.sans(14)
                color: Theme.muted
            }
            ChevronLink {
                id: reviewLink
                objectName: "walk.deckReviewLog"
                text: "Review log"
                onClicked: page.host.showLog("deck", page.deckId)
            }
            GroupLabel {
                Layout.topMargin: 18
                visible: !deck.empty
                text: "Cards"
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 14
                visible: deck.empty
                implicitHeight: emptyColumn.implicitHeight + 40
                radius: 10
                color: Theme.card
                border.width: 1
                border.color: Theme.hair
                ColumnLayout {
                    id: emptyColumn
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 8
                    Text { text: "This deck is empty."; font: Theme.serif(24, Font.Medium); color: Theme.ink }
                    Text {
                        Layout.fillWidth: true
                        text: deck.emptyText
                        wrapMode: Text.Wrap
                        font: Theme.sans(15)
                        color: Theme.ink2
                    }
                    BoxButton {
                        objectName: "walk.emptyAddCard"
                        Layout.topMargin: 8
                        visible: deck.local
                        kind: "primary"
                        text: "Add Card"
                        onClicked: page.editCard("")
                    }
                }
            }
            Item { implicitHeight: 0 }
        }

        delegate: CardRow {
            objectName: "walk.card." + index
            x: page.columnX
            width: page.column
            local: deck.local
            first: index === 0
            last: index === cards.count - 1
            // The ring shows on the current card while the keyboard is on the cards.
            current: activeFocus
            onClicked: {
                cards.currentIndex = index
                page.editCard(cardId)
            }
        }

        footer: ColumnLayout {
            x: page.columnX
            width: page.column
            spacing: 0
            AbstractButton {
                id: webLink
                objectName: "walk.webLink"
                Layout.topMargin: 16
                visible: deck.webUrl.toString().length > 0
                text: "Add and edit cards on the web"
                implicitWidth: webLabel.implicitWidth
                implicitHeight: Math.max(36, webLabel.implicitHeight)
                Accessible.role: Accessible.Link
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: Qt.openUrlExternally(deck.webUrl)
                contentItem: Item {
                    WebLinkLabel {
                        id: webLabel
                        anchors.verticalCenter: parent.verticalCenter
                        title: webLink.text
                        size: 15
                    }
                }
                background: Rectangle {
                    color: "transparent"
                    radius: 6
                    FocusRing { target: parent; shown: webLink.activeFocus }
                }
            }
            Item { implicitHeight: 32 }
        }
    }

    Component {
        id: editorComponent
        DeckEditorView {
            deckId: page.deckId
        }
    }

    Component {
        id: cardEditorComponent
        CardEditorView {
            objectName: "cardEditor"
            deckId: page.deckId
            transientParent: page.Window.window
            // The keyboard comes back to the page, also where no window manager hands it back.
            onDone: {
                page.Window.window.requestActivate()
                destroy()
            }
        }
    }

    DeckSheet {
        id: sheet
        transientParent: page.Window.window
    }

    Alert {
        id: confirm
        objectName: "deleteDialog"
        transientParent: page.Window.window
        title: deck.deleteTitle
        message: deck.deleteMessage
        AlertButton { objectName: "walk.keepIt"; text: "Keep It"; role: "cancel" }
        AlertButton {
            objectName: "walk.confirmDelete"
            text: deck.deleteButton
            role: "destructive"
            onTriggered: {
                deck.deleteDeck()
                page.host.back()
            }
        }
    }
}
