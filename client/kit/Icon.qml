import QtQuick
import Tessalo

// A symbol of the icon table, `size` pixels square, in `color`. Unknown names draw nothing.
// The symbols leave a margin in their square: beside text of N pixels, about 1.3 N matches it.
Image {
    id: icon

    property string name
    property color color: Theme.ink
    // The colour of the symbol's inner marks; transparent knocks them out of the symbol.
    property color secondColor: "transparent"
    property real size: 17

    width: size
    height: size
    sourceSize: Qt.size(Math.ceil(size), Math.ceil(size))
    source: name.length > 0 ? Theme.iconSource(name, color, secondColor) : ""
    fillMode: Image.PreserveAspectFit
    Accessible.ignored: true
}
