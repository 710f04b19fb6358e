import QtQuick
import QtQuick.Layouts
import Tessalo

// One row of the pronunciation guide: the symbol in a column of its own, then what it sounds
// like and, when the key has one, an example word.
RowLayout {
    id: item

    // symbol, kind ("stress", "mark" or "sound"), soundsLike, example
    required property var row

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: [row.symbol, row.soundsLike, row.example].filter(t => t.length > 0).join(", ")

    Item {
        Layout.preferredWidth: 52
        Layout.preferredHeight: symbol.implicitHeight + 18
        Layout.alignment: Qt.AlignVCenter

        Text {
            id: symbol
            anchors.centerIn: parent
            // Only the two stress marks are styled, and their text is fixed: no card text is
            // read as markup.
            textFormat: item.row.kind === "stress" ? Text.StyledText : Text.PlainText
            text: item.row.kind === "stress"
                  ? "<b><font color=\"" + Theme.moss + "\">" + item.row.symbol + "</font></b><font color=\""
                    + Theme.muted + "\">ta</font>"
                  : item.row.symbol
            font: item.row.kind === "mark" ? Theme.sans(36, Font.Bold) : Theme.sans(24)
            color: item.row.kind === "sound" ? Theme.ink : Theme.moss
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 9
        Layout.bottomMargin: 9
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: item.row.soundsLike
            textFormat: Text.PlainText
            font: Theme.sans(15)
            color: Theme.ink
            wrapMode: Text.Wrap
        }
        Text {
            visible: item.row.example.length > 0
            Layout.fillWidth: true
            text: item.row.example
            textFormat: Text.PlainText
            font: Theme.sans(14)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
