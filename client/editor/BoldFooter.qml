import QtQuick
import QtQuick.Layouts
import Tessalo

// Under a basic card's answer: the Bold button and, beside it, how to use it. The hint wraps word
// by word with its key caps on the text line, its first line level with the button.
RowLayout {
    id: footer

    required property BoldTarget bold
    readonly property real lineHeight: Math.ceil(words.height) + 4
    readonly property var parts: ["Select", "words,", "then", "Bold", "or", { key: "Ctrl" }, { key: "B" },
                                  "to", "show", "them", "in", "bold", "when", "you", "study."]

    spacing: 10

    BoldButton {
        id: button
        Layout.alignment: Qt.AlignTop
        bold: footer.bold
    }

    Flow {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: Math.max(0, (button.implicitHeight - footer.lineHeight) / 2)
        Accessible.role: Accessible.StaticText
        Accessible.name: "Select words, then Bold or Control B to show them in bold when you study."

        Repeater {
            model: footer.parts
            Item {
                required property var modelData
                readonly property bool cap: typeof modelData === "object"
                implicitWidth: cap ? keyCap.implicitWidth + 4 : word.implicitWidth + space.advanceWidth
                implicitHeight: footer.lineHeight
                visible: !cap || HardwareKeyboard.connected

                Text {
                    id: word
                    visible: !parent.cap
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.cap ? "" : parent.modelData
                    textFormat: Text.PlainText
                    font: Theme.sans(13)
                    color: Theme.muted
                    Accessible.ignored: true
                }
                KeyCap {
                    id: keyCap
                    visible: parent.cap
                    anchors.verticalCenter: parent.verticalCenter
                    key: parent.cap ? parent.modelData.key : ""
                    tint: Theme.ink
                }
            }
        }
    }

    FontMetrics { id: words; font: Theme.sans(13) }
    TextMetrics { id: space; font: Theme.sans(13); text: " " }
}
