import QtQuick
import QtQuick.Layouts

// Where a narrow screen would put a rule: nothing, no space.
Item {
    implicitWidth: 0
    implicitHeight: 0
    Layout.preferredHeight: 0
    visible: false
}
