import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// A rating key of the study screen: chosen (pressed or `lit`) it takes the card2 fill and a
// border in the rating's colour. The caller's label sets its own font and colours.
T.Button {
    id: control

    // The colour of the rating this key gives.
    property color color: Theme.good
    property bool lit: false
    readonly property bool chosen: down || lit

    leftPadding: 4
    rightPadding: 4
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(60, implicitContentHeight)
    Layout.fillWidth: true
    font: Theme.sans(15, Font.DemiBold)
    scale: chosen ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.ink
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 7
        color: control.chosen ? CardBox.card2 : Theme.card
        border.width: control.chosen ? 1.5 : 1
        border.color: control.chosen ? control.color : CardBox.outline
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

        FocusRing {
            target: parent
            shown: control.activeFocus
        }
    }
}
