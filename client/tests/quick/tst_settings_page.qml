import QtQuick
import QtTest
import Tessalo

// The settings page as laid out: never below 780 by 540, Escape closes the help sheet before the
// page, the footer sentence wraps to two lines at most, and the rail stays one Tab stop, taking the
// keyboard along to a pane chosen by a click.
TestCase {
    id: testCase
    name: "SettingsPage"
    when: windowShown
    // Shown, so that clicks reach the page.
    visible: true
    width: 1000
    height: 700

    Component {
        id: pageComponent
        SettingsWindowView {}
    }

    readonly property SettingsWindowState state: SettingsWindowController.state

    function makePage(width, height) {
        state.pane = "general"
        state.help = null
        state.presented = true
        const page = createTemporaryObject(pageComponent, testCase, { width: width, height: height })
        verify(page !== null)
        return page
    }

    function cleanup() {
        state.help = null
        state.presented = false
    }

    function test_neverLaidOutBelowItsMinimum() {
        const page = makePage(600, 400)
        compare(page.implicitWidth, 780)
        compare(page.implicitHeight, 540)
        const footer = findChild(page, "footer")
        const masthead = findChild(page, "masthead")
        // The column right of the rail keeps the width it has at 780.
        compare(footer.width, 780 - 214 - 1)
        verify(footer.mapToItem(page, 0, 0).y + footer.height >= 540 - 1)
        verify(masthead.width > 0)
    }

    function test_railStaysOneTabStopAtTheSelectedPane() {
        const page = makePage(1000, 700)
        const words = ["general", "scheduling", "sync", "account", "about"]
        findChild(page, "walk.rail.general").forceActiveFocus(Qt.TabFocusReason)
        for (const key of [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Up, Qt.Key_Up])
            keyClick(key)
        compare(state.pane, "sync")
        tryVerify(function () {
            return words.every(w => findChild(page, "walk.rail." + w).activeFocusOnTab === (w === "sync"))
        })
    }

    // A click on a pane while the keyboard is on the rail takes the keyboard along: the next Down
    // goes on from the pane shown, and no other row keeps the focus.
    function test_aClickedPaneTakesTheRailsKeyboardAlong() {
        const page = makePage(1000, 700)
        waitForRendering(page)
        findChild(page, "walk.rail.general").forceActiveFocus(Qt.TabFocusReason)
        mouseClick(findChild(page, "walk.rail.sync"))
        compare(state.pane, "sync")
        verify(findChild(page, "walk.rail.sync").activeFocus)
        keyClick(Qt.Key_Down)
        compare(state.pane, "account")
    }

    function test_escapeClosesTheHelpSheetBeforeThePage() {
        const page = makePage(900, 600)
        const help = findChild(page, "helpSheet")
        page.model.openHelp()
        tryCompare(help, "visible", true)
        // While a sheet is up, the page's Escape is not armed: the sheet's own takes the key.
        tryVerify(function () { return page.covered })
        keyClick(Qt.Key_Escape)
        verify(state.presented)
        help.reject()  // what Escape in the sheet does
        tryCompare(help, "visible", false)
        verify(!state.help)
        verify(!page.covered)
        testCase.Window.window.requestActivate()
        tryCompare(testCase.Window.window, "active", true)
        keyClick(Qt.Key_Escape)
        tryCompare(state, "presented", false)
    }

    function test_footerWrapsToTwoLinesAndIsCutAfterThem() {
        const page = makePage(780, 540)
        state.pane = "about"
        const sentence = findChild(page, "footerSentence")
        tryVerify(function () { return sentence.lineCount === 2 })
        // The last two words stay together on the second line.
        verify(sentence.text.endsWith("taking it to\u00a0Anki."))
        sentence.text = sentence.text + " " + sentence.text + " " + sentence.text
        tryVerify(function () { return sentence.truncated })
        verify(sentence.lineCount <= 2)
    }

    function test_panesGetThePagesActions() {
        const page = makePage(900, 600)
        const pane = findChild(page, "paneArea").item
        compare(pane.model.actions, page.model.actions)
    }

    function test_helpSheetIs560WideWithItsLinks() {
        const page = makePage(900, 600)
        state.pane = "sync"
        page.model.openHelp()
        const help = findChild(page, "helpSheet")
        tryCompare(help, "visible", true)
        compare(help.width, 560)
        compare(findChild(help.body, "helpTitle").text, "Sync")
        const account = findChild(help.body, "walk.seeAlso.account")
        verify(account !== null)
        verify(findChild(help.body, "walk.seeAlso.scheduling") !== null)
        account.clicked()  // the sheet is a window of its own, out of the test's mouse
        tryCompare(help, "visible", false)
        compare(state.pane, "account")
    }
}
