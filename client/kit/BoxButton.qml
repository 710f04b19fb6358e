import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// The application's button: four kinds (primary, secondary, danger, quiet) in three sizes
// (small, regular, large). With `menu` set it opens that menu below itself. A busy button takes
// no presses but keeps its full colours, so it reads as working rather than unavailable.
T.Button {
    id: control

    property string kind: "secondary"
    property string size: "regular"
    // Take all the width the container offers.
    property bool stretch: false
    property T.Menu menu: null
    property bool busy: false

    readonly property var metrics: ({
        small: { label: 14, padding: 12, height: 36, radius: 6 },
        regular: { label: 15, padding: 18, height: 44, radius: 7 },
        large: { label: 16, padding: 22, height: 52, radius: 7 }
    })[size] || ({ label: 15, padding: 18, height: 44, radius: 7 })

    readonly property color labelColor: {
        switch (kind) {
        case "primary": return CardBox.onMoss
        case "danger": return Theme.again
        case "quiet": return down ? Theme.ink : Theme.ink2
        }
        return Theme.ink
    }
    readonly property color fillColor: {
        switch (kind) {
        case "primary": return down ? Theme.mossHi : Theme.moss
        case "quiet": return down ? Theme.hairSoft : "transparent"
        }
        return down ? CardBox.card2 : Theme.card
    }
    readonly property color borderColor: {
        switch (kind) {
        case "secondary": return down ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.75) : CardBox.outline
        case "danger": return Qt.rgba(Theme.again.r, Theme.again.g, Theme.again.b, down ? 0.9 : 0.6)
        }
        return "transparent"
    }

    font: Theme.sans(metrics.label, Font.DemiBold)
    readonly property int chevronSize: Math.round(metrics.label * 0.8)
    leftPadding: metrics.padding
    rightPadding: metrics.padding + (menu ? chevronSize + 6 : 0)
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(metrics.height, implicitContentHeight)
    Layout.fillWidth: stretch
    opacity: enabled || busy ? 1 : 0.45
    // Faded as one picture, label over fill, so a dark label on the accent stays readable.
    layer.enabled: opacity < 1
    scale: down ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }

    // The menu opens 4 below the button, or 4 above it where the window has no room below; it
    // never covers the button or meets the window's edge. Its height is known once it has opened.
    onClicked: if (menu) {
        menu.margins = 8
        menu.popup(control, 0, control.height + 4)
        placeMenu()
    }
    function placeMenu() {
        if (!menu || !menu.visible || !control.Window.window) return
        const top = control.mapToItem(null, 0, 0).y
        const below = control.Window.height - top - control.height - 4 - menu.margins
        const above = top - 4 - menu.margins
        menu.y = menu.height <= below || menu.height > above ? control.height + 4 : -menu.height - 4
    }
    Connections {
        target: control.menu
        function onHeightChanged() { control.placeMenu() }
        function onOpened() { control.placeMenu() }
    }
    Connections {
        target: control.Window.window
        enabled: control.menu !== null && control.menu.visible
        function onHeightChanged() { control.placeMenu() }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.labelColor
        textFormat: Text.PlainText
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter

        // A button that opens a menu says so, in the room its right padding keeps.
        Icon {
            id: chevron
            visible: control.menu !== null
            x: (parent.width + parent.contentWidth) / 2 + 6
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: control.chevronSize
            color: control.labelColor
        }
    }

    background: Rectangle {
        radius: control.metrics.radius
        color: control.fillColor
        border.width: 1
        border.color: control.borderColor
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

        FocusRing {
            target: parent
            shown: control.activeFocus
        }
    }
}
