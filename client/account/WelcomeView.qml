import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The first screen of a fresh install: what Tessalo is and three ways on. "Create Account" and
// "Sign In" ask the main window for its sheets; "Use without an account" keeps the choice so the
// deck list shows from then on.
Item {
    id: view

    // The shell's settings object; the application's when none is given.
    property QtObject preferences: null
    readonly property alias model: welcome

    WelcomeModel {
        id: welcome
        preferences: view.preferences
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.desk
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: column
            x: Math.max(28, (scroll.availableWidth - width) / 2)
            y: 28
            width: Math.min(480, scroll.availableWidth - 56)
            spacing: 22

            RowLayout {
                spacing: 8
                Accessible.role: Accessible.Heading
                Accessible.name: "Tessalo"
                Mark {
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                }
                Text {
                    text: "Tessalo"
                    font: Theme.tracked(Theme.sans(24, Font.DemiBold), -0.48)
                    color: Theme.ink
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                DeskHeading {
                    Layout.fillWidth: true
                    text: "Flashcards that remember for you."
                    size: 34
                }
                Text {
                    Layout.fillWidth: true
                    text: "Make an account to sync your decks between your phone, your computer and the web, and to "
                          + "bring decks in from Anki."
                    font: Theme.sans(16)
                    color: Theme.ink2
                    wrapMode: Text.Wrap
                }
            }

            EqualWidthRow {
                Layout.fillWidth: true
                spacing: 10
                stretch: true
                BoxButton {
                    objectName: "walk.welcomeCreate"
                    text: "Create Account"
                    kind: "primary"
                    size: "large"
                    stretch: true
                    focus: true
                    onClicked: welcome.createAccount()
                }
                BoxButton {
                    objectName: "walk.welcomeSignIn"
                    text: "Sign In"
                    kind: "secondary"
                    size: "large"
                    stretch: true
                    onClicked: welcome.signIn()
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                AbstractButton {
                    id: local
                    objectName: "walk.welcomeLocal"
                    implicitHeight: 44
                    implicitWidth: localText.implicitWidth
                    onClicked: welcome.useWithoutAccount()
                    Accessible.name: localText.text
                    contentItem: Text {
                        id: localText
                        text: "Use without an account"
                        font: Theme.sans(15, Font.Medium)
                        color: Theme.ink
                        verticalAlignment: Text.AlignVCenter
                        Rectangle {
                            anchors.top: parent.baseline
                            anchors.topMargin: 2
                            width: parent.implicitWidth
                            height: 1
                            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.45)
                        }
                    }
                    background: Rectangle {
                        color: "transparent"
                        radius: 4
                        FocusRing {
                            target: parent
                            shown: local.activeFocus
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: "Your cards stay on this device. Sign in any time from the person icon."
                    font: Theme.sans(13)
                    color: Theme.muted
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
