import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The frame the sign-in and account-creation sheets share: a scrolling column on the desk, at
// most 440 wide and centred, with the heading, the e-mail and password fields, the primary
// button, the failure line, "Not Now" and the closing note. `model` is the sheet's form model.
FocusScope {
    id: form

    required property var model
    property string heading
    property string line
    property string primaryName
    property string note
    property string passwordHint
    property real minimumHeight: 500
    signal done()

    implicitWidth: 440
    implicitHeight: Math.max(minimumHeight, column.implicitHeight + 56)

    function focusEmail() { emailField.forceActiveFocus() }

    Rectangle {
        anchors.fill: parent
        color: Theme.desk
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: column
            x: Math.max(28, (scroll.availableWidth - width) / 2)
            y: 28
            width: Math.min(440, scroll.availableWidth) - 56
            spacing: 18

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                DeskHeading {
                    Layout.fillWidth: true
                    text: form.heading
                    size: 34
                }
                Text {
                    Layout.fillWidth: true
                    text: form.line
                    font: Theme.sans(15)
                    color: Theme.ink2
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 14
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        text: "Email"
                        font: Theme.sans(13.5, Font.DemiBold)
                        color: Theme.ink2
                    }
                    FieldBox {
                        id: emailField
                        objectName: "walk.accountEmail"
                        Layout.fillWidth: true
                        focus: true
                        placeholderText: "you@example.com"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        text: form.model.email
                        onTextChanged: form.model.email = text
                        Accessible.name: "Email"
                        Keys.onReturnPressed: password.field.forceActiveFocus()
                        Keys.onEnterPressed: password.field.forceActiveFocus()
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        text: "Password"
                        font: Theme.sans(13.5, Font.DemiBold)
                        color: Theme.ink2
                    }
                    PasswordField {
                        id: password
                        objectName: "walk.accountPassword"
                        shown: form.model.showPassword
                        eyeIcon: form.model.eyeIcon
                        eyeLabel: form.model.eyeLabel
                        text: form.model.password
                        onTextChanged: form.model.password = text
                        onToggled: form.model.showPassword = !form.model.showPassword
                        onAccepted: form.model.attempt()
                    }
                    Text {
                        visible: form.passwordHint.length > 0
                        text: form.passwordHint
                        font: Theme.sans(13)
                        color: Theme.muted
                    }
                }
            }

            BoxButton {
                id: primary
                objectName: form.primaryName
                Layout.fillWidth: true
                kind: "primary"
                size: "large"
                stretch: true
                text: form.model.buttonTitle
                busy: form.model.busy
                enabled: form.model.canSubmit
                onClicked: form.model.attempt()
                contentItem: Item {
                    implicitWidth: label.implicitWidth
                    implicitHeight: label.implicitHeight
                    AccountButtonLabel {
                        id: label
                        anchors.centerIn: parent
                        text: primary.text
                        busy: form.model.busy
                        font: primary.font
                        color: primary.labelColor
                    }
                }
            }

            Text {
                objectName: "walk.accountError"
                Layout.fillWidth: true
                visible: opacity > 0
                opacity: form.model.error.length > 0 ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
                text: form.model.error
                font: Theme.sans(14, Font.Medium)
                color: Theme.again
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }

            BoxButton {
                objectName: "walk.accountNotNow"
                Layout.fillWidth: true
                kind: "secondary"
                stretch: true
                text: "Not Now"
                enabled: !form.model.busy
                onClicked: form.done()
            }

            Text {
                Layout.fillWidth: true
                text: form.note
                font: Theme.sans(13)
                color: Theme.muted
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}
