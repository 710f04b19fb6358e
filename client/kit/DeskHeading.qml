import QtQuick
import Tessalo

// A page heading in the serif face, tighter as it grows; wraps onto as many lines as it needs.
Text {
    property real size: 32

    font.family: Theme.serif(size, Font.Medium).family
    font.weight: Font.Medium
    font.pixelSize: size
    font.letterSpacing: -0.015 * size
    color: Theme.ink
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
