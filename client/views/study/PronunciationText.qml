import QtQuick
import QtQuick.Layouts
import Tessalo

// The card's pronunciation, a quiet line of its own.
Text {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    font: Theme.sans(16)
    color: Theme.muted
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
}
