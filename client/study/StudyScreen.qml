import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The study session screen: the header over exactly one of the card area, the between-rounds
// screen and the end screen, and the keyboard map. Keys act once per press: held keys do not
// repeat, and while a field fix is edited Space and the digits reach the field instead.
Rectangle {
    id: screen

    property alias store: sessionModel.store
    property alias deckId: sessionModel.deckId
    property alias priorityDeckIds: sessionModel.priorityDeckIds
    readonly property StudySession session: sessionModel
    signal closeRequested()

    color: Theme.desk

    StudySession {
        id: sessionModel
        onCloseRequested: screen.closeRequested()
    }

    StudyCardModel {
        id: cardModel
        session: sessionModel
    }

    // What a walk under Xvfb reads: the display, the answer shown or hidden, and the answers given.
    Item {
        objectName: "walk.studyState"
        readonly property string text: sessionModel.display + "/" + (sessionModel.revealed ? "shown" : "hidden")
                                       + "/" + sessionModel.done
    }

    Component.onCompleted: sessionModel.start()
    Component.onDestruction: sessionModel.disappear()

    Shortcut {
        sequence: "Space"
        autoRepeat: false
        enabled: sessionModel.canReveal
        onActivated: sessionModel.reveal()
    }
    Shortcut {
        sequence: "Space"
        autoRepeat: false
        enabled: sessionModel.canContinue
        onActivated: sessionModel.continueRound()
    }
    Repeater {
        model: 4
        Item {
            required property int index
            Shortcut {
                sequence: String(index + 1)
                autoRepeat: false
                enabled: sessionModel.canRate
                onActivated: sessionModel.record(index + 1)
            }
        }
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        autoRepeat: false
        onActivated: sessionModel.finish()
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        StudyHeader {
            Layout.fillWidth: true
            session: sessionModel
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: sessionModel.display === "between" ? betweenPart
                           : sessionModel.display === "card" ? cardPart : endPart
        }
    }

    // A press anywhere but in a fix box ends the fix, so Space and the digits act again; the press
    // itself goes on to whatever lies under it.
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: sessionModel.fixing
        onPressed: (mouse) => {
            mouse.accepted = false
            if (!screen.inFixBox(layout, mouse.x, mouse.y)) screen.forceActiveFocus(Qt.MouseFocusReason)
        }
    }
    // Walks down the visible items under the point, `x` and `y` being in `under`'s coordinates.
    function inFixBox(under, x, y) {
        const child = under.childAt(x, y)
        if (!child) return false
        if (child.fixBox === true) return true
        const inner = under.mapToItem(child, x, y)
        return inFixBox(child, inner.x, inner.y)
    }

    Component {
        id: betweenPart
        RoundMarker { session: sessionModel }
    }

    Component {
        id: cardPart
        StudyCard {
            session: sessionModel
            card: cardModel
        }
    }

    Component {
        id: endPart
        Item {
            SessionEnd {
                anchors.centerIn: parent
                width: Math.min(520, parent.width - 60)
                session: sessionModel
            }
        }
    }
}
