import QtQuick
import Tessalo

// One link of a paragraph of styled text, as the keyboard meets it: a Tab stop over the words the
// paragraph draws for it, ringed on every line it runs over. Clicks go through to the paragraph.
Item {
    id: link

    // From SettingsKit.linkPlaces: where the link is drawn, its address and its label.
    required property var place

    objectName: "link." + place.label
    x: place.x
    y: place.y
    width: place.width
    height: place.height
    // It takes no clicks, so only the keyboard gives it the focus.
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: place.label
    Accessible.onPressAction: follow()

    function follow() { SettingsLinks.open(place.url) }

    Keys.onPressed: function (event) {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space) return
        event.accepted = true
        if (!event.isAutoRepeat) follow()
    }

    Repeater {
        model: link.place.rects

        // Drawn a little inside the words' span: the words beside it are only a space away.
        Item {
            required property var modelData
            readonly property real radius: 2
            x: modelData.x + 1
            y: modelData.y
            width: modelData.width - 2
            height: modelData.height

            FocusRing {
                target: parent
                shown: link.activeFocus
            }
        }
    }
}
