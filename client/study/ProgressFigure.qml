import QtQuick
import Tessalo

// One figure of the progress line: the number strong, with digits of equal width so the line
// does not shift as it counts, and the words after it muted.
Row {
    property int number
    property string words

    Accessible.ignored: true

    Text {
        text: parent.number
        font: Theme.mono(14, Font.DemiBold)
        color: Theme.ink
    }
    Text {
        text: parent.words
        textFormat: Text.PlainText
        font: Theme.sans(14)
        color: Theme.muted
    }
}
