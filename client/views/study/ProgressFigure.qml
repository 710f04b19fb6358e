import QtQuick
import Tessalo

// One figure of the progress line: the number strong, the words after it muted.
Text {
    property int number
    property string words

    text: "<b>" + number + "</b><font color=\"" + Theme.muted + "\">" + words + "</font>"
    textFormat: Text.StyledText
    font: Theme.sans(14)
    color: Theme.ink
    maximumLineCount: 1
    Accessible.ignored: true
}
