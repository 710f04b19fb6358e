import QtQuick
import QtQuick.Controls
import Tessalo

// The label of a sheet's primary button: a small spinner while the store works, then the words.
Row {
    property string text
    property bool busy: false
    property font font
    property color color

    spacing: 8

    BusyIndicator {
        visible: parent.busy
        running: visible
        width: 18
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        palette.dark: CardBox.onMoss
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.text
        font: parent.font
        color: parent.color
        textFormat: Text.PlainText
    }
}
