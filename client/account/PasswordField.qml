import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The password box of the sign-in and account-creation sheets: a hidden field (plain while shown)
// and the eye button at its trailing edge, in the boxed field's frame. Return is `accepted`.
FieldFrame {
    id: box

    property alias text: field.text
    property bool shown: false
    property string eyeIcon: "eye"
    property string eyeLabel: "Show password"
    property alias field: field
    signal accepted()
    signal toggled()

    implicitWidth: 300
    implicitHeight: 44
    Layout.fillWidth: true
    focused: field.activeFocus

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        spacing: 0

        TextField {
            id: field
            objectName: "passwordField"
            Layout.fillWidth: true
            Layout.fillHeight: true
            echoMode: box.shown ? TextInput.Normal : TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font: Theme.sans(16)
            color: Theme.ink
            selectionColor: Theme.moss
            selectedTextColor: CardBox.onMoss
            verticalAlignment: TextInput.AlignVCenter
            leftPadding: 0
            rightPadding: 0
            background: null
            Accessible.name: "Password"
            Keys.onReturnPressed: box.accepted()
            Keys.onEnterPressed: box.accepted()
        }

        AbstractButton {
            id: eye
            objectName: "passwordEye"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            focusPolicy: Qt.TabFocus
            onClicked: box.toggled()
            Accessible.name: box.eyeLabel
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: box.eyeIcon
                    color: Theme.muted
                    size: 20
                }
            }
            background: Rectangle {
                color: "transparent"
                radius: 7
                FocusRing {
                    target: parent
                    shown: eye.activeFocus
                }
            }
        }
    }
}
