// The faces of a collection's first cards, as the store holds them: question above, answer below.
import QtQuick
import QtQuick.Layouts
import Tessalo

Desk {
    id: root
    property var faces: []

    width: 760
    implicitHeight: grid.implicitHeight + 48

    GridLayout {
        id: grid
        x: 24
        y: 24
        width: root.width - 48
        columns: 2
        columnSpacing: 16
        rowSpacing: 16

        Repeater {
            model: root.faces
            BoxCard {
                required property var modelData
                Layout.preferredWidth: (grid.width - grid.columnSpacing) / 2
                Layout.preferredHeight: face.implicitHeight + 32
                Layout.alignment: Qt.AlignTop
                ColumnLayout {
                    id: face
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    GroupLabel { text: modelData.kind }
                    CardFaceText {
                        Layout.fillWidth: true
                        size: 20
                        markedText: modelData.question
                        visible: modelData.question.length > 0
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.hair
                        visible: modelData.question.length > 0
                    }
                    CardFaceText {
                        Layout.fillWidth: true
                        size: 17
                        markedText: modelData.answer
                    }
                }
            }
        }
    }
}
