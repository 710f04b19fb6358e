import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// One choice out of a few titled options ([{title, value}]), segments sharing the width equally.
// It shows `selection` and reports the user's pick through `picked`; the owner stores it.
Rectangle {
    id: segmented

    property string name
    property var options: []
    property var selection
    signal picked(var value)

    implicitWidth: 280
    implicitHeight: 36
    radius: 7
    color: Theme.card
    border.width: 1
    border.color: CardBox.outline
    Accessible.role: Accessible.PageTabList
    Accessible.name: name

    function selectedAt(index) {
        return index >= 0 && index < options.length && options[index].value === selection
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 3
        spacing: 0

        Repeater {
            model: segmented.options

            RowLayout {
                id: slot
                required property var modelData
                required property int index
                readonly property bool selected: segmented.selectedAt(index)
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Equal shares, each at least as wide as its title.
                Layout.preferredWidth: (segmented.width - 6) / Math.max(1, segmented.options.length)
                Layout.minimumWidth: segment.Layout.minimumWidth + (index > 0 ? 1 : 0)
                spacing: 0

                Rectangle {
                    objectName: "divider" + slot.index
                    visible: slot.index > 0
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 16
                    Layout.alignment: Qt.AlignVCenter
                    color: CardBox.outline
                    opacity: !slot.selected && !segmented.selectedAt(slot.index - 1) ? 1 : 0
                }

                T.AbstractButton {
                    id: segment
                    objectName: "segment" + slot.index
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    Layout.minimumWidth: label.implicitWidth + 12
                    Layout.alignment: Qt.AlignVCenter
                    text: slot.modelData.title
                    Accessible.role: Accessible.PageTab
                    Accessible.name: text
                    Accessible.selected: slot.selected
                    onClicked: segmented.picked(slot.modelData.value)

                    background: Rectangle {
                        radius: 5
                        color: slot.selected ? Theme.moss : "transparent"
                    }
                    contentItem: Text {
                        id: label
                        text: segment.text
                        font: Theme.sans(13, slot.selected ? Font.DemiBold : Font.Medium)
                        color: slot.selected ? CardBox.onMoss : Theme.ink
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }

                    FocusRing {
                        target: segment.background
                        shown: segment.activeFocus
                    }
                }
            }
        }
    }
}
