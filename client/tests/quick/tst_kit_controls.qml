import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QtTest
import Tessalo

// The kit's controls as a user meets them: sizes, stretch, pressed and disabled looks, toggles
// that never flip themselves, field borders, button rows that fall back to a column, fades.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: buttonComponent
        BoxButton {}
    }

    Component {
        id: disabledRowComponent
        EqualWidthRow {
            property alias first: first
            property alias second: second
            width: 400
            spacing: 10
            stretch: true
            BoxButton { id: first; text: "Import"; kind: "primary"; stretch: true; enabled: false }
            BoxButton { id: second; text: "Choose Another"; stretch: true }
        }
    }

    Component {
        id: keyCapComponent
        KeyCap {}
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }

    Component {
        id: menuButtonComponent
        BoxButton {
            property alias choices: choices
            text: "More"
            size: "small"
            menu: T.Menu {
                id: choices
                T.MenuItem { text: "Export Deck\u2026" }
            }
        }
    }

    Component {
        id: longMenuButtonComponent
        BoxButton {
            property alias choices: choices
            text: "Card 1"
            size: "small"
            menu: BoxMenu {
                id: choices
                MenuItem { text: "Card 1" }
                MenuItem { text: "Card 2" }
                MenuItem { text: "A Card of Its Own" }
            }
        }
    }

    Component {
        id: areaComponent
        T.TextArea {
            width: 200
            padding: 12
            implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
            wrapMode: TextEdit.Wrap
            font: Theme.sans(16, Font.Normal)
            background: FieldFrame { focused: parent.activeFocus }
        }
    }

    Component {
        id: pillComponent
        Pill {}
    }

    Component {
        id: headingComponent
        DeskHeading {}
    }

    Component {
        id: stretchedColumn
        ColumnLayout {
            width: 300
            property alias button: button
            BoxButton {
                id: button
                size: "large"
                text: "Stretched"
                stretch: true
            }
        }
    }

    Component {
        id: toggleComponent
        IconToggle {
            title: "Read aloud"
            systemImage: "speaker.wave.2"
        }
    }

    Component {
        id: switchComponent
        BoxSwitch {
            text: "Show boxes"
        }
    }

    Component {
        id: ratingComponent
        RatingKey {
            text: "Good"
            color: Theme.good
        }
    }

    Component {
        id: fieldComponent
        FieldBox {
            width: 240
            minimumHeight: 44
            text: "Spanish"
        }
    }

    Component {
        id: buttonRowComponent
        ButtonRow {
            spacing: 10
            Item { implicitWidth: 90; implicitHeight: 44 }
            Item { implicitWidth: 120; implicitHeight: 44 }
        }
    }

    Component {
        id: equalRowComponent
        EqualWidthRow {
            spacing: 10
            Item { implicitWidth: 80; implicitHeight: 30 }
            Item { implicitWidth: 120; implicitHeight: 44 }
        }
    }

    Component {
        id: scrollComponent
        Item {
            width: 300
            height: 300
            property alias flickable: flickable
            property alias fade: fade
            Flickable {
                id: flickable
                anchors.fill: parent
                contentHeight: 1000
                Rectangle { width: 300; height: 1000; color: "white" }
            }
            ScrollFade {
                id: fade
                anchors.fill: flickable
                flickable: flickable
                color: Theme.desk
                fadeHeight: 84
                cue: Theme.muted
            }
        }
    }

    Component {
        id: twoButtonsComponent
        Row {
            property alias first: first
            property alias second: second
            spacing: 10
            BoxButton { id: first; text: "Study" }
            BoxButton { id: second; text: "Add Card" }
        }
    }

    TestCase {
        name: "KitControls"
        when: windowShown

        function textWidth(text, font) {
            const metrics = Qt.createQmlObject("import QtQuick; TextMetrics {}", root)
            metrics.font = font
            metrics.text = text
            const width = metrics.advanceWidth
            metrics.destroy()
            return width
        }

        // Text keeps 8 bits a channel; the theme's colours carry more.
        function sameColor(a, b) {
            const near = (x, y) => Math.abs(x - y) < 0.5 / 255 + 1e-6
            return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a)
        }

        function test_buttonSizes_data() {
            return [
                { tag: "small", size: "small", height: 36, padding: 12, label: 14 },
                { tag: "regular", size: "regular", height: 44, padding: 18, label: 15 },
                { tag: "large", size: "large", height: 52, padding: 22, label: 16 }
            ]
        }

        function test_buttonSizes(data) {
            const button = createTemporaryObject(buttonComponent, root, { size: data.size, text: "Import" })
            compare(button.height, data.height)
            compare(button.font.pixelSize, data.label)
            compare(button.font.weight, Font.DemiBold)
            fuzzyCompare(button.width, textWidth("Import", button.font) + 2 * data.padding, 1)
        }

        function test_stretchTakesTheOfferedWidth() {
            const column = createTemporaryObject(stretchedColumn, root)
            compare(column.button.width, 300)
            verify(column.button.height >= 52)
            column.button.stretch = false
            tryVerify(() => Math.abs(column.button.width - (textWidth("Stretched", column.button.font) + 44)) < 1)
        }

        function test_longLabelsAreNeverCut() {
            const button = createTemporaryObject(buttonComponent, root,
                { text: "A label far too long for the narrow room it is given" })
            button.width = 100
            button.width = undefined
            verify(button.width > 300)
            verify(!button.contentItem.truncated)
            compare(button.contentItem.lineCount, 1)
        }

        function test_buttonLooks_data() {
            return [
                { tag: "primary at rest", kind: "primary", down: false, fill: Theme.moss, label: CardBox.onMoss },
                { tag: "primary pressed", kind: "primary", down: true, fill: Theme.mossHi, label: CardBox.onMoss },
                { tag: "secondary pressed", kind: "secondary", down: true, fill: CardBox.card2, label: Theme.ink },
                { tag: "danger at rest", kind: "danger", down: false, fill: Theme.card, label: Theme.again },
                { tag: "quiet at rest", kind: "quiet", down: false, fill: Qt.rgba(0, 0, 0, 0), label: Theme.ink2 },
                { tag: "quiet pressed", kind: "quiet", down: true, fill: Theme.hairSoft, label: Theme.ink }
            ]
        }

        function test_buttonLooks(data) {
            const button = createTemporaryObject(buttonComponent, root, { kind: data.kind, down: data.down, text: "Go" })
            tryVerify(() => sameColor(button.background.color, data.fill), 1000, "fill")
            verify(sameColor(button.contentItem.color, data.label), "label")
            tryCompare(button, "scale", data.down ? 0.98 : 1)
            if (data.kind === "quiet")
                compare(button.background.border.color.a, 0)
        }

        function test_disabledButtonsFadeAtRest_data() {
            return [ { tag: "primary", kind: "primary" }, { tag: "secondary", kind: "secondary" },
                     { tag: "danger", kind: "danger" }, { tag: "quiet", kind: "quiet" } ]
        }

        function test_disabledButtonsFadeAtRest(data) {
            const button = createTemporaryObject(buttonComponent, root, { kind: data.kind, enabled: false, text: "Go" })
            compare(button.opacity, 0.45)
            const resting = createTemporaryObject(buttonComponent, root, { kind: data.kind, text: "Go" })
            verify(sameColor(button.background.color, resting.background.color))
            mouseClick(button)
            compare(button.scale, 1)
        }

        function test_busyButtonsKeepTheirLookAndTakeNoPresses() {
            const button = createTemporaryObject(buttonComponent, root,
                { kind: "primary", busy: true, enabled: false, text: "Signing In\u2026" })
            compare(button.opacity, 1)
            const clicked = signalSpy.createObject(button, { target: button, signalName: "clicked" })
            mouseClick(button)
            compare(clicked.count, 0)
        }

        function test_keyCapsOfSymbolsAndWordsAreOneHeight() {
            const symbol = createTemporaryObject(keyCapComponent, root, { key: "\u2318" })
            const word = createTemporaryObject(keyCapComponent, root, { key: "Ctrl" })
            const digit = createTemporaryObject(keyCapComponent, root, { key: "1" })
            compare(symbol.implicitHeight, word.implicitHeight)
            compare(digit.implicitHeight, word.implicitHeight)
        }

        function test_menuButtonOpensItsMenuBelowItself() {
            const button = createTemporaryObject(menuButtonComponent, root)
            mouseClick(button)
            tryCompare(button.choices, "opened", true)
            verify(button.choices.y >= button.height)
            button.choices.close()
            tryCompare(button.choices, "visible", false)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(button.choices, "opened", true)
        }

        function test_menuButtonOpensAboveWhereBelowHasNoRoom() {
            const button = createTemporaryObject(longMenuButtonComponent, root)
            button.y = root.height - button.height - 6
            mouseClick(button)
            tryCompare(button.choices, "opened", true)
            const menu = button.choices
            verify(menu.height > 0)
            tryVerify(() => menu.contentItem.mapToItem(button, 0, menu.contentItem.height).y <= -4 + 0.5,
                      1000, "the menu ends above the button")
            menu.close()
            tryCompare(menu, "visible", false)
        }

        function test_controlsFollowTheAppearance() {
            const button = createTemporaryObject(buttonComponent, root, { text: "Go" })
            Theme.applyAppearance("light")
            tryVerify(() => sameColor(button.background.color, Qt.rgba(1, 1, 1, 1)))
            Theme.applyAppearance("dark")
            compare(Theme.dark, true)
            tryVerify(() => sameColor(button.background.color, Theme.card))
            verify(!sameColor(Theme.card, Qt.rgba(1, 1, 1, 1)))
            Theme.applyAppearance("light")
            compare(Theme.dark, false)
        }

        function test_disabledControlsFade() {
            compare(createTemporaryObject(switchComponent, root, { enabled: false }).opacity, 0.45)
            compare(createTemporaryObject(toggleComponent, root, { enabled: false }).opacity, 0.45)
            compare(createTemporaryObject(fieldComponent, root, { enabled: false }).opacity, 0.45)
            compare(createTemporaryObject(ratingComponent, root, { enabled: false }).opacity, 1)
        }

        function test_aTallFieldGrowsItsBox() {
            const area = createTemporaryObject(areaComponent, root, { text: "one" })
            compare(area.height, 44)
            area.text = "one\ntwo\nthree\nfour"
            verify(area.height > 80)
            compare(area.background.height, area.height)
            area.forceActiveFocus()
            compare(area.background.border.width, 1.5)
            compare(area.background.height, area.height)
        }

        function test_pillKeepsRoomForItsReserve() {
            const reserved = createTemporaryObject(pillComponent, root, { text: "3", reserve: "99" })
            const wide = createTemporaryObject(pillComponent, root, { text: "99" })
            const bare = createTemporaryObject(pillComponent, root, { text: "3" })
            compare(reserved.width, wide.width)
            verify(bare.width < wide.width)
            const label = reserved.children[1]
            fuzzyCompare(label.x + label.width / 2, reserved.width / 2, 0.5)
        }

        function test_headingTightensAsItGrows() {
            const heading = createTemporaryObject(headingComponent, root, { text: "Decks", size: 32 })
            // Qt keeps letter spacing in 64ths of a pixel.
            fuzzyCompare(heading.font.letterSpacing, -0.48, 1 / 64)
            compare(heading.font.pixelSize, 32)
            compare(heading.font.family, "Literata 24pt")
            heading.width = 60
            heading.text = "Today\u2019s priorities"
            verify(heading.lineCount > 1)
        }

        function test_ratingKeyLitLooksPressed() {
            const lit = createTemporaryObject(ratingComponent, root, { lit: true })
            const pressed = createTemporaryObject(ratingComponent, root, { down: true })
            const resting = createTemporaryObject(ratingComponent, root)
            tryCompare(lit, "scale", 0.97)
            tryCompare(pressed, "scale", 0.97)
            tryVerify(() => sameColor(lit.background.color, CardBox.card2))
            tryVerify(() => sameColor(pressed.background.color, CardBox.card2))
            compare(lit.background.border.width, 1.5)
            verify(sameColor(lit.background.border.color, Theme.good))
            compare(resting.background.border.width, 1)
            verify(sameColor(resting.background.border.color, CardBox.outline))
            verify(resting.height >= 60)
        }

        function test_iconToggleCallsItsActionAndNeverFlips() {
            const toggle = createTemporaryObject(toggleComponent, root)
            const clicks = createTemporaryObject(signalSpyComponent, root, { target: toggle, signalName: "clicked" })
            mouseClick(toggle)
            compare(clicks.count, 1)
            compare(toggle.isOn, false)
            toggle.isOn = true
            mouseClick(toggle)
            compare(clicks.count, 2)
            compare(toggle.isOn, true)
            verify(toggle.height >= 44)
        }

        function test_iconToggleShowsTheFilledSymbolWhenOn() {
            const toggle = createTemporaryObject(toggleComponent, root)
            let symbol = null
            const walk = item => {
                for (let index = 0; index < item.children.length; ++index) {
                    const child = item.children[index]
                    if (child.hasOwnProperty("secondColor"))
                        symbol = child
                    walk(child)
                }
            }
            walk(toggle.contentItem)
            verify(symbol !== null)
            compare(symbol.name, "speaker.wave.2")
            toggle.isOn = true
            compare(symbol.name, "speaker.wave.2.fill")
            verify(sameColor(symbol.color, CardBox.onMoss))
        }

        // The ring drawn for a control, found by what every ring has.
        function ringOf(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.shown !== undefined && child.target !== undefined) return child
                const inner = ringOf(child)
                if (inner) return inner
            }
            return null
        }

        function test_theRingShowsOnceTheKeyboardMovesTheFocusAndGoesWithTheMouse() {
            const row = createTemporaryObject(twoButtonsComponent, root)
            const first = ringOf(row.first.background)
            const second = ringOf(row.second.background)
            // Focus given where the keyboard starts, with the mouse last in use: no ring yet.
            mouseClick(root, 790, 590)
            row.first.forceActiveFocus(Qt.TabFocusReason)
            verify(!first.visible)
            keyClick(Qt.Key_Tab)
            verify(row.second.activeFocus)
            verify(second.visible && !first.visible)
            // A press on nothing: the focus stays, the ring goes; a key that uses it brings it back.
            mouseClick(root, 790, 590)
            verify(row.second.activeFocus)
            verify(!second.visible)
            let clicks = 0
            row.second.clicked.connect(() => ++clicks)
            keyClick(Qt.Key_Space)
            compare(clicks, 1)
            verify(second.visible)
        }

        function test_switchFlipsOnClickAndSpace() {
            const box = createTemporaryObject(switchComponent, root)
            verify(box.height >= 44)
            mouseClick(box)
            compare(box.checked, true)
            box.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(box.checked, false)
        }

        function test_fieldBorderKeepsItsSize() {
            const field = createTemporaryObject(fieldComponent, root)
            const width = field.width
            const height = field.height
            const textX = field.positionToRectangle(0).x
            compare(field.background.border.width, 1)
            verify(sameColor(field.background.border.color, CardBox.outline))
            field.forceActiveFocus()
            compare(field.background.border.width, 1.5)
            verify(sameColor(field.background.border.color, Theme.moss))
            compare(field.width, width)
            compare(field.height, height)
            compare(field.background.width, width)
            compare(field.positionToRectangle(0).x, textX)
            compare(field.height, 44)
        }

        function test_aDisabledButtonTakesOneEqualCell() {
            const row = createTemporaryObject(disabledRowComponent, root)
            waitForRendering(row)
            compare(row.first.width, row.second.width)
            compare(row.first.width, (400 - 10) / 2)
            compare(row.second.x, row.first.width + 10)
        }

        function test_buttonRowFallsBackToAColumnAt200() {
            const row = createTemporaryObject(buttonRowComponent, root)
            compare(row.inRow, true)
            compare(row.implicitWidth, 250)
            row.width = 200
            tryCompare(row, "inRow", false)
            const first = row.children[0]
            const second = row.children[1]
            compare(first.x, 0)
            compare(second.x, 0)
            compare(second.y, first.height + 8)
            compare(first.width, 120)
            compare(second.width, 120)
            compare(row.implicitHeight, 44 + 8 + 44)
            row.stretch = true
            tryCompare(first, "width", 200)
            row.width = 300
            tryCompare(row, "inRow", true)
            compare(second.x, 155)
            compare(second.width, 145)
        }

        function test_equalWidthRowGivesEveryChildTheWidestWidth() {
            const row = createTemporaryObject(equalRowComponent, root)
            compare(row.width, 250)
            compare(row.height, 44)
            compare(row.children[0].width, 120)
            compare(row.children[0].height, 44)
            row.width = 300
            wait(0)
            compare(row.children[1].x, 130)
            row.stretch = true
            tryCompare(row.children[1], "x", 155)
            compare(row.children[0].width, 145)
        }

        function test_fadesFollowContentY() {
            const view = createTemporaryObject(scrollComponent, root)
            const top = findChild(view.fade, "topFade")
            const bottom = findChild(view.fade, "bottomFade")
            compare(view.fade.above, false)
            compare(view.fade.below, true)
            tryCompare(bottom, "opacity", 1)
            compare(top.opacity, 0)
            view.flickable.contentY = 1
            compare(view.fade.above, false)
            view.flickable.contentY = 2
            compare(view.fade.above, true)
            tryCompare(top, "opacity", 1)
            view.flickable.contentY = 700
            compare(view.fade.below, false)
            tryCompare(bottom, "opacity", 0)
            view.flickable.contentY = 698
            compare(view.fade.below, true)
            tryCompare(bottom, "opacity", 1)
            view.flickable.contentHeight = 200
            view.flickable.contentY = 0
            compare(view.fade.above, false)
            compare(view.fade.below, false)
        }

        function test_fadesLetClicksThrough() {
            const view = createTemporaryObject(scrollComponent, root)
            view.flickable.contentY = 300
            const start = view.flickable.contentY
            mouseDrag(view, 100, 250, 0, -100)
            verify(view.flickable.contentY > start)
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
