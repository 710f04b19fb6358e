import QtQuick
import Tessalo

// One side of a card as text: the card's marked text in the serif card face, bold runs (and the
// forms of `key`, when given) in the semibold face and ink. The card text is escaped before it
// becomes styled text, so nothing in it is read as markup.
Text {
    id: face

    // The marked text: markedQuestion or markedAnswer of the card.
    property string markedText
    // A word or short phrase to emphasise; empty for none.
    property string key
    property real size: 24

    text: CardText.styled(markedText, key, Theme.ink)
    textFormat: Text.StyledText
    font: Theme.serif(size, Font.Normal)
    color: Theme.ink
    wrapMode: Text.Wrap
    lineHeight: 1.15
}
