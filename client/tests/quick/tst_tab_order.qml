import QtQuick
import QtQuick.Controls
import QtTest
import Tessalo

// Tab through a page whose scrolling list holds controls in its head and foot: the order given,
// both ways, round and round; the list entered at its current row; stops hidden or disabled
// passed over; the focus sent home when the control holding it goes away.
Item {
    id: root
    width: 500
    height: 400

    Component {
        id: pageComponent
        Item {
            id: page
            property alias order: order
            property alias list: list
            readonly property Item first: list.headerItem.children[0]
            readonly property Item second: list.headerItem.children[1]
            readonly property Item extra: list.footerItem
            readonly property Item topBar: bar
            anchors.fill: parent

            Row {
                id: bar
                Button { objectName: "back"; text: "Back" }
                Button { objectName: "more"; text: "More" }
            }
            ListView {
                id: list
                objectName: "list"
                y: 50
                width: 400
                height: 200
                clip: true
                model: 30
                activeFocusOnTab: count > 0
                keyNavigationEnabled: true
                header: Column {
                    Button { objectName: "first"; text: "First" }
                    Button { objectName: "second"; text: "Second" }
                    Button { objectName: "hidden"; text: "Hidden"; visible: false }
                }
                delegate: AbstractButton {
                    objectName: "row" + index
                    width: 400
                    height: 30
                    focusPolicy: Qt.NoFocus
                    text: "Row " + index
                }
                footer: Button { objectName: "last"; text: "Last" }
            }
            TabOrder {
                id: order
                stops: [bar, list.headerItem, list, list.footerItem]
                home: list
            }
        }
    }

    TestCase {
        name: "TabOrder"
        when: windowShown

        function focusName() {
            const item = root.Window.activeFocusItem
            return item ? item.objectName : ""
        }

        function names(key, count) {
            const seen = []
            for (let i = 0; i < count; ++i) {
                keyClick(key)
                seen.push(focusName())
            }
            return seen
        }

        function test_readingOrderBothWays() {
            const page = createTemporaryObject(pageComponent, root)
            page.order.enter(page.first)
            compare(focusName(), "first")
            compare(names(Qt.Key_Tab, 6), ["second", "row0", "last", "back", "more", "first"])
            compare(names(Qt.Key_Backtab, 6), ["more", "back", "last", "row0", "second", "first"])
        }

        function test_theListIsEnteredAtItsCurrentRowAndKeepsIt() {
            const page = createTemporaryObject(pageComponent, root)
            page.order.enter(page.list)
            compare(focusName(), "row0")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focusName(), "row2")
            compare(names(Qt.Key_Tab, 4), ["last", "back", "more", "first"])
            // Back into the list from its head: the row last current, not the head's button the
            // list's focus scope remembers.
            compare(names(Qt.Key_Tab, 2), ["second", "row2"])
        }

        function test_aGroupIsEnteredAtItsFirstControlOrGoingBackItsLast() {
            const page = createTemporaryObject(pageComponent, root)
            page.order.enter(page.topBar)
            compare(focusName(), "back")
            page.order.enter(page.topBar, false)
            compare(focusName(), "more")
        }

        function test_stopsHiddenOrDisabledArePassedOver() {
            const page = createTemporaryObject(pageComponent, root)
            page.second.enabled = false
            page.extra.visible = false
            page.order.enter(page.first)
            compare(names(Qt.Key_Tab, 4), ["row0", "back", "more", "first"])
        }

        function test_theFocusGoesHomeWhenItsControlGoesAway() {
            const page = createTemporaryObject(pageComponent, root)
            page.order.enter(page.extra)
            compare(focusName(), "last")
            page.extra.visible = false
            tryCompare(root.Window, "activeFocusItem", page.list.currentItem)
        }
    }
}
