import QtQuick
import QtQuick.Layouts
import Tessalo

// The scrolling column a pane lays its cards in: 26 apart, 28 in from the sides, 22 from the top,
// 34 plus 26 below the last, at most 760 wide and kept to the left, its edges fading into the desk.
Item {
    id: page

    default property alias cards: column.data
    property SettingsActions actions: SettingsActions {}
    readonly property alias flickable: flick

    Flickable {
        id: flick
        objectName: "settingsScroll"
        anchors.fill: parent
        contentWidth: width
        // The page ends 26 (the cards' spacing) plus 34 below the last card.
        contentHeight: column.implicitHeight + 22 + 26 + 34
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: 28
            y: 22
            width: Math.min(flick.width, 760) - 56
            spacing: 26
        }
    }

    ScrollFade {
        anchors.fill: parent
        flickable: flick
        color: Theme.desk
        fadeHeight: 84
        cue: Theme.muted
    }
}
