import QtQuick
import QtQuick.Layouts
import Tessalo

// Under a basic card's answer: the Bold button and how to use it.
Flow {
    id: footer

    required property BoldTarget bold

    spacing: 5

    BoldButton {
        bold: footer.bold
    }
    Text {
        height: 36
        verticalAlignment: Text.AlignVCenter
        text: "Select words, then Bold or"
        font: Theme.sans(13)
        color: Theme.muted
    }
    KeyCap { key: "Ctrl"; tint: Theme.ink; y: 9 }
    KeyCap { key: "B"; tint: Theme.ink; y: 9 }
    Text {
        height: 36
        verticalAlignment: Text.AlignVCenter
        text: "to show them in bold when you study."
        font: Theme.sans(13)
        color: Theme.muted
    }
}
