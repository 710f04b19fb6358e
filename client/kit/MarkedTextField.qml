import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tessalo

// A multi-line text field for card text that keeps its selection while a button is pressed and
// hands its bold command to `bold` each time it gains the focus. Grows with its text from
// `minimumLines` to `maximumLines`, then scrolls. Tab and Shift+Tab move to the next and the
// previous field, as in any form: card text has no use for a tab character.
ScrollView {
    id: root

    property alias text: area.text
    property alias placeholder: area.placeholderText
    property alias area: area
    property int minimumLines: 1
    property int maximumLines: 6
    property BoldTarget bold: null

    readonly property real lineHeight: fontMetrics.lineSpacing
    implicitWidth: 320
    // At least as tall as a one-line field box, so a one-line field matches the fields beside it.
    implicitHeight: Math.max(44, Math.min(Math.max(area.contentHeight, minimumLines * lineHeight),
                                          maximumLines * lineHeight) + area.topPadding + area.bottomPadding)
    clip: true

    // Marks the selection (or the word at the caret) with "**", or takes the markers away, and
    // keeps the keyboard in the field. One Ctrl+Z undoes it.
    function wrap() {
        // A field the form hides (another kind of card) is not the one the user means.
        if (!root.visible)
            return
        const selection = BoldMarkers.toggle(area.textDocument, area.selectionStart, area.selectionEnd,
                                             area.selectionKnown)
        if (!selection)
            return
        area.select(selection[0], selection[1])
        area.forceActiveFocus()
    }

    FontMetrics {
        id: fontMetrics
        font: area.font
    }

    background: FieldFrame {
        focused: area.activeFocus
    }

    T.TextArea {
        id: area

        // Until the user has placed the caret or selected, the command acts at the end of the text.
        property bool selectionKnown: false

        objectName: root.objectName.length > 0 ? root.objectName + ".area" : ""
        activeFocusOnTab: true
        persistentSelection: true
        wrapMode: TextEdit.Wrap
        font: Theme.sans(16, Font.Normal)
        color: Theme.ink
        selectionColor: Theme.moss
        selectedTextColor: CardBox.onMoss
        placeholderTextColor: Theme.muted
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        Accessible.name: placeholderText

        onActiveFocusChanged: if (activeFocus && root.bold) root.bold.field = root
        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        onCursorPositionChanged: if (activeFocus) selectionKnown = true
        onSelectionStartChanged: if (activeFocus) selectionKnown = true

        Text {
            x: area.leftPadding
            y: area.topPadding
            width: area.width - area.leftPadding - area.rightPadding
            text: area.placeholderText
            font: area.font
            color: area.placeholderTextColor
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            visible: area.length === 0 && area.preeditText.length === 0
        }
    }
}
