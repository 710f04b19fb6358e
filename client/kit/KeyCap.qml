import QtQuick
import Tessalo

// A drawn keyboard key hinting at a shortcut. Hidden from accessibility: the control it sits on
// carries the shortcut.
Item {
    id: cap

    property string key
    property color tint: Theme.ink

    implicitWidth: Math.max(19, label.implicitWidth + 10)
    // Every cap as tall as a word's, so a row of symbols and words lines up; a symbol's larger
    // face sits centred in it.
    implicitHeight: Math.max(18, Math.ceil(wordFace.height) + 5)
    visible: HardwareKeyboard.connected
    Accessible.ignored: true

    FontMetrics {
        id: wordFace
        font: Theme.keyCapFont("Space")
    }

    Text {
        id: label
        x: (cap.width - implicitWidth) / 2
        y: 2 + (cap.height - 5 - implicitHeight) / 2
        text: cap.key
        font: Theme.keyCapFont(cap.key)
        color: Qt.rgba(cap.tint.r, cap.tint.g, cap.tint.b, cap.tint.a * 0.85)
        textFormat: Text.PlainText
        maximumLineCount: 1
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(cap.tint.r, cap.tint.g, cap.tint.b, cap.tint.a * 0.35)
    }

    // The key's lower lip.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        height: 1
        radius: 0.5
        color: Qt.rgba(cap.tint.r, cap.tint.g, cap.tint.b, cap.tint.a * 0.35)
    }
}
