import QtQuick
import QtQuick.Layouts
import QtTest
import Tessalo

// The settings controls as a user meets them: the switch and its keys, the segmented control's
// dividers, the number field's commits, the three renderings of a detail and the links inside
// them by keyboard, the page's geometry.
Item {
    id: root
    width: 1000
    height: 600

    Component {
        id: switchComponent
        SettingsSwitch {
            property bool stored: false
            checked: stored
            onFlipped: (on) => stored = on
        }
    }

    Component {
        id: segmentedComponent
        SettingsSegmented {
            name: "Appearance"
            width: 300
            options: [{ title: "Match Computer", value: "system" }, { title: "Light", value: "light" },
                      { title: "Dark", value: "dark" }]
            selection: "system"
            onPicked: (value) => selection = value
        }
    }

    Component {
        id: numberComponent
        NumberField {
            property int stored: 90
            property int writes: 0
            name: "Target retention"
            low: 70
            high: 98
            unit: "%"
            value: stored
            onCommitted: (number) => { stored = number; writes += 1 }
        }
    }

    Component {
        id: detailComponent
        Detail { width: 800 }
    }

    Component {
        id: pageComponent
        SettingsPage {
            width: 1000
            height: 400
            property alias first: first
            property alias second: second
            property alias third: third
            SettingsCard { id: first; title: "One"; SettingRow { title: "Row" } }
            SettingsCard { id: second; title: "Two"; SettingRow { title: "Row" } }
            SettingsCard { id: third; title: "Three"; SettingRow { title: "Row" } }
        }
    }

    Component {
        id: narrowFieldOwner
        Item {
            property int stored: 30
            property alias field: field
            NumberField { id: field; name: "New cards a day"; high: 9999; value: parent.stored
                          onCommitted: (number) => parent.stored = number }
        }
    }

    Component {
        id: linksComponent
        Item {
            width: 600
            height: 200
            property var seen: []
            property alias link: link
            property alias detail: detail
            property alias handler: handler
            SettingsLinkHandler {
                id: handler
                handle: function (url) { seen.push(url); return true }
            }
            Column {
                LinkButton { id: link; text: "Support"; url: "https://tessalo.example/support" }
                KeySentence { id: detail; width: 600; size: 13; text: "Signing out on [Your Account](tessalo://settings/account) ends it." }
            }
        }
    }

    // Links between two link buttons: a paragraph's (the first long enough to wrap) or a sentence's
    // with key caps (its link two words).
    Component {
        id: tabbedLinksComponent
        Item {
            id: owner
            width: 600
            height: 300
            property string text
            property var seen: []
            property alias before: before
            property alias detail: detail
            property alias after: after
            SettingsLinkHandler {
                handle: function (url) { owner.seen.push(url.toString()); return true }
            }
            Column {
                LinkButton { id: before; text: "Before"; url: "tessalo://settings/general" }
                Detail { id: detail; width: 170; text: owner.text }
                LinkButton { id: after; text: "After"; url: "tessalo://settings/about" }
            }
        }
    }

    Component {
        id: sentenceComponent
        KeySentence { size: 13 }
    }

    Component {
        id: lockupComponent
        Lockup { mark: 22; size: 18 }
    }

    Component {
        id: wellComponent
        PathWell { width: 220 }
    }

    TestCase {
        name: "SettingsKit"
        when: windowShown

        function test_switch_flips_on_click_and_space() {
            const control = createTemporaryObject(switchComponent, root)
            compare(control.width, 44)
            compare(control.height, 26)
            mouseClick(control)
            verify(control.stored)
            control.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(!control.stored)
            compare(findChild(control, "track").opacity, 1)
        }

        function test_disabled_switch_ignores_click_space_and_tab() {
            const control = createTemporaryObject(switchComponent, root, { enabled: false })
            mouseClick(control)
            verify(!control.stored)
            control.forceActiveFocus(Qt.TabFocusReason)
            verify(!control.activeFocus)
            keyClick(Qt.Key_Space)
            verify(!control.stored)
            compare(control.focusPolicy, Qt.NoFocus)
            compare(findChild(control, "track").opacity, 0.4)
            control.enabled = true
            compare(control.focusPolicy, Qt.TabFocus)
        }

        function test_switch_follows_its_value_from_outside() {
            const control = createTemporaryObject(switchComponent, root)
            const knob = findChild(control, "knob")
            compare(knob.x, 3)
            control.stored = true
            tryCompare(knob, "x", 21)
        }

        function test_switch_focus_ring_outside_the_track_for_the_keyboard() {
            const control = createTemporaryObject(switchComponent, root)
            const ring = findChild(control, "focusRing")
            KeyboardUse.active = true
            verify(!ring.visible)
            control.forceActiveFocus(Qt.TabFocusReason)
            verify(ring.visible)
            // The focus stays, the ring goes while the mouse is in use.
            KeyboardUse.active = false
            verify(!ring.visible)
            KeyboardUse.active = true
            compare(ring.width, 51)
            compare(ring.height, 33)
        }

        function dividerOpacities(control) {
            const result = []
            for (let i = 1; i < control.options.length; ++i)
                result.push(findChild(control, "divider" + i).opacity)
            return result
        }

        function test_segmented_hides_dividers_beside_the_selection_data() {
            return [
                { tag: "first", selection: "system", dividers: [0, 1] },
                { tag: "middle", selection: "light", dividers: [0, 0] },
                { tag: "last", selection: "dark", dividers: [1, 0] },
                { tag: "none matches", selection: "sepia", dividers: [1, 1] },
            ]
        }
        function test_segmented_hides_dividers_beside_the_selection(data) {
            const control = createTemporaryObject(segmentedComponent, root, { selection: data.selection })
            compare(dividerOpacities(control), data.dividers)
        }

        function test_segmented_picks_and_shares_width() {
            const control = createTemporaryObject(segmentedComponent, root)
            compare(control.height, 36)
            const light = findChild(control, "segment1")
            mouseClick(light)
            compare(control.selection, "light")
            const dark = findChild(control, "segment2")
            verify(Math.abs(light.width - dark.width) < 2)
            compare(light.height, 30)
        }

        function test_segmented_single_option_has_no_divider() {
            const control = createTemporaryObject(segmentedComponent, root,
                                                  { options: [{ title: "Only", value: 1 }], selection: 1 })
            verify(!findChild(control, "divider0").visible)
        }

        function test_number_field_commits_on_return_and_focus_loss() {
            const field = createTemporaryObject(numberComponent, root)
            const input = findChild(field, "numberInput")
            compare(input.text, "90")
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_1); keyClick(Qt.Key_5); keyClick(Qt.Key_0)
            keyClick(Qt.Key_Return)
            compare(input.text, "98")
            compare(field.stored, 98)
            input.selectAll()
            keyClick(Qt.Key_5)
            root.forceActiveFocus()
            compare(input.text, "70")
            compare(field.stored, 70)
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_7); keyClick(Qt.Key_0)
            keyClick(Qt.Key_Return)  // the value it already holds: nothing is written
            compare(field.writes, 2)
        }

        function test_number_field_keeps_typing_while_value_changes_elsewhere() {
            const field = createTemporaryObject(numberComponent, root)
            const input = findChild(field, "numberInput")
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_8)
            field.stored = 75
            compare(input.text, "8")
            keyClick(Qt.Key_0)
            keyClick(Qt.Key_Return)
            compare(field.stored, 80)
            root.forceActiveFocus()
            field.stored = 72
            compare(input.text, "72")
        }

        function test_number_field_commits_when_it_goes_away() {
            const owner = createTemporaryObject(narrowFieldOwner, root)
            const input = findChild(owner.field, "numberInput")
            input.text = "45"  // typed, never committed
            owner.field.visible = false
            compare(owner.stored, 45)
            owner.field.visible = true
            input.text = "46"
            owner.field.destroy()
            wait(0)
            compare(owner.stored, 46)
        }

        function test_number_field_going_with_its_owner_writes_nowhere() {
            const owner = narrowFieldOwner.createObject(root)
            findChild(owner.field, "numberInput").text = "47"
            owner.destroy()
            wait(0)  // the field's last commit finds no owner and changes nothing
        }

        function test_detail_renders_three_ways_data() {
            return [
                { tag: "keys win over links", text: "Press [[⌘R]] or see [Sync](tessalo://settings/sync).",
                  markup: true, form: "keys" },
                { tag: "linked", text: "Signing out on [Your Account](tessalo://settings/account)", markup: true,
                  form: "linked" },
                { tag: "rejected link is plain", text: "A [label](bad address) here", markup: true, form: "plain" },
                { tag: "outside text is plain", text: "ada+[[x]]@example.com", markup: false, form: "plain" },
            ]
        }
        function test_detail_renders_three_ways(data) {
            const detail = createTemporaryObject(detailComponent, root, { text: data.text, markup: data.markup })
            compare(detail.form, data.form)
            const paragraph = findChild(detail, "paragraph")
            compare(paragraph.visible, data.form !== "keys")
            if (data.form === "linked") {
                compare(paragraph.textFormat, Text.StyledText)
                verify(paragraph.text.indexOf('<a href="tessalo://settings/account">Your&nbsp;Account</a>') >= 0)
            } else if (data.form === "plain") {
                compare(paragraph.textFormat, Text.PlainText)
            }
        }

        function test_linked_detail_keeps_its_last_two_words_together() {
            // Wide enough for the first three words, not for the fourth: glued, the last two
            // words go down together, as they do in a plain detail.
            const probe = createTemporaryObject(detailComponent, root, { text: "aa bb cccccc", markup: false })
            const width = Math.ceil(findChild(probe, "paragraph").contentWidth) + 2
            const plain = createTemporaryObject(detailComponent, root, { text: "aa bb cccccc dd", markup: false, width: width })
            const linked = createTemporaryObject(detailComponent, root,
                { text: "[aa](https://tessalo.example/aa) bb cccccc dd", width: width })
            compare(linked.form, "linked")
            const plainParagraph = findChild(plain, "paragraph")
            const linkedParagraph = findChild(linked, "paragraph")
            compare(plainParagraph.lineCount, 2)
            compare(linkedParagraph.lineCount, 2)
            verify(plainParagraph.contentWidth < width - 10)
            fuzzyCompare(linkedParagraph.contentWidth, plainParagraph.contentWidth, 1)
        }

        function test_detail_wraps_at_470() {
            const detail = createTemporaryObject(detailComponent, root,
                { text: "A long paragraph of secondary text that goes on well past the width that any detail is allowed to take inside a card." })
            const paragraph = findChild(detail, "paragraph")
            compare(paragraph.width, 470)
            verify(paragraph.lineCount > 1)
        }

        function test_links_go_through_the_installed_handler() {
            const owner = createTemporaryObject(linksComponent, root)
            waitForRendering(owner)
            mouseClick(owner.link)
            compare(owner.seen.length, 1)
            compare(owner.seen[0], "https://tessalo.example/support")
            verify(owner.link.outbound)
            verify(findChild(owner.link, "outboundArrow").visible)
            const words = []
            for (let i = 0; i < owner.detail.children.length; ++i) {
                const unit = owner.detail.children[i]
                if (unit.width > 0) words.push(unit)
            }
            // "Your" and "Account" are two buttons that open the same address.
            mouseClick(words[3])
            mouseClick(words[4])
            compare(owner.seen.length, 3)
            compare(owner.seen[1], "tessalo://settings/account")
            compare(owner.seen[2], "tessalo://settings/account")
            owner.handler.active = false
        }

        function focused() { return root.Window.activeFocusItem }

        // The rings on show inside an item, drawn or not by their own rule.
        function ringsShown(item) {
            let shown = 0
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.shown !== undefined && child.target !== undefined) shown += child.shown ? 1 : 0
                else shown += ringsShown(child)
            }
            return shown
        }

        function test_paragraph_links_are_tab_stops_in_reading_order() {
            const owner = createTemporaryObject(tabbedLinksComponent, root, { text:
                "Open [the sync pane and its settings](tessalo://settings/sync) first, then [Account](tessalo://settings/account) at the end." })
            waitForRendering(owner)
            compare(owner.detail.form, "linked")
            const paragraph = findChild(owner.detail, "paragraph")
            owner.before.forceActiveFocus(Qt.TabFocusReason)

            keyClick(Qt.Key_Tab)
            const sync = focused()
            compare(sync.Accessible.name, "the sync pane and its settings")
            compare(sync.place.url.toString(), "tessalo://settings/sync")
            // Wrapped over two lines: a ring on each, both over the link's own words.
            compare(sync.place.rects.length, 2)
            compare(ringsShown(sync), 2)
            for (const rect of sync.place.rects) {
                const middle = sync.mapToItem(paragraph, rect.x + rect.width / 2, rect.y + rect.height / 2)
                compare(paragraph.linkAt(middle.x, middle.y), "tessalo://settings/sync")
            }
            keyClick(Qt.Key_Return)
            compare(owner.seen, ["tessalo://settings/sync"])

            keyClick(Qt.Key_Tab)
            compare(focused().Accessible.name, "Account")
            compare(ringsShown(sync), 0)
            compare(ringsShown(focused()), 1)
            keyClick(Qt.Key_Space)
            compare(owner.seen, ["tessalo://settings/sync", "tessalo://settings/account"])

            keyClick(Qt.Key_Tab)
            compare(focused(), owner.after)
            keyClick(Qt.Key_Backtab)
            compare(focused().Accessible.name, "Account")
            keyClick(Qt.Key_Backtab)
            compare(focused(), sync)
            keyClick(Qt.Key_Backtab)
            compare(focused(), owner.before)
        }

        function test_paragraph_link_still_takes_a_click() {
            const owner = createTemporaryObject(tabbedLinksComponent, root,
                                                { text: "Signing in on [Account](tessalo://settings/account) turns it on." })
            waitForRendering(owner)
            const link = owner.detail.linkPlaces[0]
            const paragraph = findChild(owner.detail, "paragraph")
            mouseClick(paragraph, link.x + link.width / 2, link.y + link.height / 2)
            compare(owner.seen, ["tessalo://settings/account"])
            verify(!owner.detail.activeFocus)
        }

        function test_sentence_link_is_one_stop_however_many_words() {
            const owner = createTemporaryObject(tabbedLinksComponent, root,
                { text: "Press [[⌘R]] or open [Your Account](tessalo://settings/account) now." })
            waitForRendering(owner)
            compare(owner.detail.form, "keys")
            owner.before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused().text, "Your")
            // Both words of the link are ringed.
            compare(ringsShown(owner.detail), 2)
            keyClick(Qt.Key_Return)
            compare(owner.seen, ["tessalo://settings/account"])
            keyClick(Qt.Key_Tab)
            compare(focused(), owner.after)
            compare(ringsShown(owner.detail), 0)
            keyClick(Qt.Key_Backtab)
            compare(focused().text, "Your")
        }

        function test_settings_link_button_has_no_arrow() {
            const owner = createTemporaryObject(linksComponent, root)
            owner.link.url = "tessalo://settings/sync"
            verify(!owner.link.outbound)
            verify(!findChild(owner.link, "outboundArrow").visible)
        }

        function test_key_sentence_spacing_and_lines() {
            const sentence = createTemporaryObject(sentenceComponent, root, { text: "" })
            compare(sentence.implicitHeight, 0)
            compare(sentence.implicitWidth, 0)
            sentence.text = "Sync Now sends [[⌘R]] now"
            waitForRendering(sentence)
            compare(sentence.spacing, 3.25)
            compare(sentence.lineSpacing, 4)
            compare(sentence.lineCount, 1)
            const oneLine = sentence.implicitWidth
            verify(oneLine > 0)
            sentence.width = oneLine / 2
            tryVerify(() => sentence.lineCount > 1)
            compare(sentence.implicitWidth, oneLine)  // never follows the width given
            compare(sentence.Accessible.name, "Sync Now sends Ctrl R now")
        }

        function test_key_sentence_wide_unit_keeps_its_width() {
            const sentence = createTemporaryObject(sentenceComponent, root,
                                                   { text: "a Averyveryveryverylongwordthatwillnotfit b", width: 60 })
            waitForRendering(sentence)
            compare(sentence.lineCount, 3)
            let widest = 0
            for (let i = 0; i < sentence.children.length; ++i)
                widest = Math.max(widest, sentence.children[i].width)
            verify(widest > 60)
        }

        function test_lockup_name_is_tight_and_whole() {
            const lockup = createTemporaryObject(lockupComponent, root)
            const name = findChild(lockup, "name")
            fuzzyCompare(name.font.letterSpacing, -0.36, 0.001)
            compare(name.lineCount, 1)
            compare(lockup.Accessible.name, "Tessalo")
        }

        function test_path_well_elides_the_middle() {
            const well = createTemporaryObject(wellComponent, root,
                { path: "/srv/collections/a-very-long-folder-name-indeed/and-then-some/Tessalo" })
            const path = findChild(well, "path")
            compare(path.elide, Text.ElideMiddle)
            verify(path.truncated)
            compare(well.Accessible.name, "Folder: /srv/collections/a-very-long-folder-name-indeed/and-then-some/Tessalo")
        }

        function test_shortened_path_can_still_be_selected_whole() {
            const full = "/srv/collections/a-very-long-folder-name-indeed/and-then-some/Tessalo"
            const well = createTemporaryObject(wellComponent, root, { path: full })
            waitForRendering(well)
            const selectable = findChild(well, "selectablePath")
            verify(selectable)
            mouseDrag(selectable, 4, selectable.height / 2, selectable.width / 2, 0)
            verify(selectable.activeFocus)
            verify(!findChild(well, "path").visible)
            verify(selectable.selectedText.length > 0)
            verify(full.indexOf(selectable.selectedText) >= 0)
            keySequence(StandardKey.SelectAll)
            compare(selectable.selectedText, full)
            selectable.focus = false
            verify(findChild(well, "path").visible)
            compare(selectable.selectedText, "")
        }

        function test_page_geometry() {
            const page = createTemporaryObject(pageComponent, root)
            waitForRendering(page)
            const first = page.first.mapToItem(page, 0, 0)
            const second = page.second.mapToItem(page, 0, 0)
            compare(first.x, 28)
            compare(first.y, 22)
            compare(page.first.width, 704)
            compare(second.y - (first.y + page.first.height), 26)
            const flick = page.flickable
            const third = page.third.mapToItem(flick.contentItem, 0, 0)
            compare(flick.contentHeight - (third.y + page.third.height), 60)
            page.width = 600
            waitForRendering(page)
            compare(page.first.width, 544)
        }
    }
}
