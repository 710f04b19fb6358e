import QtQuick
import Tessalo

// A marked-up sentence drawn as a wrapping paragraph: words as text, key combinations as key caps,
// link words as inline links. One accessible element that reads the keys by name.
WordFlow {
    id: sentence

    property string text
    property real size: 12.5
    property color color: Theme.muted
    readonly property var units: SettingsKit.units(text)
    // The number of the link whose first word has the keyboard focus; -1 for none.
    property int focusedLink: -1

    spacing: size * 0.25
    lineSpacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: {
        var words = []
        for (var u = 0; u < units.length; ++u) {
            var spoken = ""
            for (var p = 0; p < units[u].length; ++p) {
                var piece = units[u][p]
                spoken += piece.kind === "keys" ? " " + piece.spoken + " " : piece.text
            }
            words.push(spoken.trim().replace(/\s+/g, " "))
        }
        return words.join(" ")
    }

    Repeater {
        model: sentence.units

        Row {
            id: unitRow
            required property var modelData
            spacing: 0

            Repeater {
                model: unitRow.modelData

                Loader {
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    sourceComponent: modelData.kind === "keys" ? keysPiece
                                   : modelData.kind === "link" ? linkPiece : wordPiece
                    property var piece: modelData
                }
            }
        }
    }

    Component {
        id: wordPiece
        Text {
            text: parent.piece.text
            font: Theme.sans(sentence.size)
            color: sentence.color
            textFormat: Text.PlainText
            Accessible.ignored: true
        }
    }

    Component {
        id: keysPiece
        Row {
            id: keysRow
            readonly property var keys: parent.piece.keys
            leftPadding: 1
            rightPadding: 1
            spacing: 2
            Accessible.ignored: true
            Repeater {
                model: keysRow.keys
                KeyCap {
                    required property string modelData
                    key: modelData
                    tint: Theme.ink
                    visible: true
                }
            }
        }
    }

    Component {
        id: linkPiece
        InlineLink {
            readonly property int number: parent.piece.link
            text: parent.piece.text
            url: parent.piece.url
            size: sentence.size
            lead: parent.piece.lead
            ringed: sentence.focusedLink === number
            onActiveFocusChanged: {
                if (activeFocus) sentence.focusedLink = number
                else if (sentence.focusedLink === number) sentence.focusedLink = -1
            }
        }
    }
}
