import QtQuick
import Tessalo

// A page heading in the serif face.
Text {
    property real size: 34

    font: Theme.serif(size, Font.Medium)
    color: Theme.ink
    textFormat: Text.PlainText
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
}
