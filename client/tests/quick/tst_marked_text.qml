import QtQuick
import QtQuick.Controls
import QtTest
import Tessalo

// The marked text field with its bold button: bold and unbold, one undo step, characters made of
// several code points, the end of the text when no caret was placed, and the placeholder's
// right arrow.
Item {
    id: scene
    width: 600
    height: 400

    BoldTarget { id: target }
    Item { id: elsewhere; activeFocusOnTab: false }

    Column {
        spacing: 8
        BoldButton { id: button; bold: target }
        MarkedTextField { id: first; width: 400; bold: target; placeholder: "Front" }
        MarkedTextField { id: second; width: 400; bold: target; placeholder: "Back" }
        TextField { id: language; width: 200; placeholderText: "es" }
    }

    PlaceholderAccept { target: language; placeholder: "es" }

    TestCase {
        name: "MarkedText"
        when: windowShown

        function init() {
            first.text = ""
            second.text = ""
            language.text = ""
            first.area.selectionKnown = false
            second.area.selectionKnown = false
            elsewhere.forceActiveFocus()
            target.field = null
        }

        function focusAndSelect(field, text, start, end) {
            field.text = text
            field.area.forceActiveFocus()
            field.area.select(start, end)
            compare(target.field, field)
        }

        function test_buttonBoldsTheSelectionAndKeepsTheFocus() {
            focusAndSelect(first, "the big dog", 4, 7)
            mouseClick(button)
            compare(first.text, "the **big** dog")
            compare(first.area.selectedText, "big")
            verify(first.area.activeFocus, "the button took the focus")
            mouseClick(button)
            compare(first.text, "the big dog")
            compare(first.area.selectedText, "big")
        }

        function test_ctrlBActsOnTheFieldFocusedLast() {
            focusAndSelect(first, "one two", 0, 3)
            focusAndSelect(second, "red blue", 4, 8)
            keyClick(Qt.Key_B, Qt.ControlModifier)
            compare(second.text, "red **blue**")
            compare(first.text, "one two")
        }

        function test_oneUndoTakesTheMarkersAway() {
            focusAndSelect(first, "the big dog", 4, 7)
            keyClick(Qt.Key_B, Qt.ControlModifier)
            compare(first.text, "the **big** dog")
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(first.text, "the big dog")
        }

        function test_halfACharacterSelectedBoldsTheWholeCharacter() {
            // "hi " then a thumbs-up with a skin tone (four UTF-16 units), " ok"; select its first half.
            focusAndSelect(first, "hi \u{1F44D}\u{1F3FD} ok", 3, 5)
            mouseClick(button)
            compare(first.text, "hi **\u{1F44D}\u{1F3FD}** ok")
            compare(first.area.selectedText, "\u{1F44D}\u{1F3FD}")
        }

        function test_noCaretPlacedActsAtTheEnd() {
            first.text = "the big dog"
            target.field = first
            mouseClick(button)
            compare(first.text, "the big **dog**")
            verify(first.area.activeFocus, "the field did not take the keyboard")
            second.text = "ends in a blank "
            target.field = second
            mouseClick(button)
            compare(second.text, "ends in a blank ")
        }

        function test_rightArrowInAnEmptyFieldTakesThePlaceholder() {
            language.forceActiveFocus()
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            compare(language.text, "")
            keyClick(Qt.Key_Right)
            compare(language.text, "es")
            compare(language.cursorPosition, 2)
            language.text = "fr"
            language.cursorPosition = 0
            keyClick(Qt.Key_Right)
            compare(language.text, "fr")
            compare(language.cursorPosition, 1)
        }
    }
}
