import QtQuick
import Tessalo

// The caption over a group of controls, kept as written.
Text {
    font: Theme.sans(13, Font.DemiBold)
    color: Theme.muted
    textFormat: Text.PlainText
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
