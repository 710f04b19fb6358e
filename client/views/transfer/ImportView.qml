import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// Stand-in for the import sheet until it is built: its title and Close.
Rectangle {
    id: view

    signal done()

    implicitWidth: 480
    implicitHeight: 200
    color: Theme.desk

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10
        Text { text: "ImportView"; font: Theme.serif(24, Font.Medium); color: Theme.ink }
        Button { text: "Close"; onClicked: view.done(); focus: true }
    }
}
