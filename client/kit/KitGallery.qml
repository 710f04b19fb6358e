import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// Every control of the kit in its states, for looking at: rest, pressed (held down), disabled,
// on and off, light and dark.
Desk {
    id: gallery

    property bool readAloud: true

    width: 1000
    implicitHeight: page.implicitHeight + 48

    component Section: ColumnLayout {
        property alias label: caption.text
        spacing: 8
        Layout.fillWidth: true
        GroupLabel { id: caption }
    }

    ColumnLayout {
        id: page
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 22

        RowLayout {
            spacing: 12
            Mark {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
            }
            DeskHeading {
                text: "Interface kit"
                size: 32
            }
            Item { Layout.fillWidth: true }
            Mark {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 30
            }
        }

        Section {
            label: "Box buttons: primary, secondary, danger, quiet; at rest, held down, disabled"
            Repeater {
                model: ["primary", "secondary", "danger", "quiet"]
                RowLayout {
                    required property string modelData
                    spacing: 10
                    BoxButton { kind: modelData; size: "small"; text: "Small" }
                    BoxButton { kind: modelData; text: "Regular" }
                    BoxButton { kind: modelData; size: "large"; text: "Large" }
                    BoxButton { kind: modelData; text: "Held down"; down: true }
                    BoxButton { kind: modelData; text: "Disabled"; enabled: false }
                    BoxButton {
                        kind: modelData
                        size: "small"
                        text: "Menu"
                        menu: T.Menu {}
                    }
                }
            }
            BoxButton {
                kind: "primary"
                size: "large"
                stretch: true
                text: "Stretched large button"
            }
        }

        Section {
            label: "Rating keys: at rest, lit, held down"
            EqualWidthRow {
                Layout.fillWidth: true
                spacing: 10
                stretch: true
                RatingKey { text: "Again"; color: Theme.again }
                RatingKey { text: "Hard"; color: Theme.hard; lit: true }
                RatingKey { text: "Good"; color: Theme.good; down: true }
                RatingKey { text: "Easy"; color: Theme.easy }
            }
        }

        RowLayout {
            spacing: 40
            Section {
                label: "Switches"
                Layout.fillWidth: false
                BoxSwitch { objectName: "walk.switch"; text: "On"; checked: true }
                BoxSwitch { objectName: "walk.switch.next"; text: "Off"; checked: false }
                BoxSwitch { text: "Disabled"; enabled: false }
            }
            Section {
                label: "Icon toggles"
                Layout.fillWidth: false
                IconToggle {
                    title: "Read aloud"
                    systemImage: "speaker.wave.2"
                    isOn: gallery.readAloud
                    onClicked: gallery.readAloud = !gallery.readAloud
                }
                IconToggle { title: "Off"; systemImage: "speaker.wave.2"; isOn: false }
                IconToggle { title: "Disabled"; systemImage: "speaker.wave.2"; isOn: true; enabled: false }
            }
            Section {
                label: "Key caps"
                Layout.fillWidth: false
                Row {
                    spacing: 6
                    KeyCap { key: "1"; tint: Theme.again }
                    KeyCap { key: "2"; tint: Theme.hard }
                    KeyCap { key: "3"; tint: Theme.good }
                    KeyCap { key: "4"; tint: Theme.easy }
                    KeyCap { key: "Space"; tint: Theme.ink2 }
                    KeyCap { key: "\u2192"; tint: Theme.ink2 }
                    KeyCap { key: "\u21a9"; tint: Theme.ink2 }
                    KeyCap { key: "Ctrl"; tint: Theme.muted }
                }
            }
        }

        Section {
            label: "Ledger buttons"
            RowLayout {
                spacing: 10
                LedgerButton { text: "Try again" }
                LedgerButton { text: "Held down"; down: true }
                LedgerButton { text: "Quiet"; quiet: true }
                LedgerButton { text: "Quiet held"; quiet: true; down: true }
                LedgerButton { text: "Compact"; quiet: true; compact: true; minimumWidth: 140 }
                LedgerButton { text: "Disabled"; enabled: false }
            }
        }

        Section {
            label: "Pills, labels and links"
            RowLayout {
                spacing: 10
                Pill { text: "3"; reserve: "99" }
                Pill { text: "12"; reserve: "99"; lit: true }
                Pill { text: "Priority"; lit: true }
                Pill { text: "Suspended" }
                Item { width: 20 }
                WebLinkLabel { title: "Open on the web"; size: 15 }
                Item { width: 20 }
                Text {
                    text: "0123456789 tabular"
                    font: Theme.mono(13, Font.Medium)
                    color: Theme.ink2
                }
                Text {
                    text: "Literata italic"
                    font: Theme.serifItalic(15, Font.Normal)
                    color: Theme.ink2
                }
            }
        }

        Section {
            label: "Equal widths and button rows"
            EqualWidthRow {
                spacing: 10
                BoxButton { text: "Short" }
                BoxButton { text: "A much longer label" }
                BoxButton { kind: "primary"; text: "OK" }
            }
            RowLayout {
                spacing: 24
                ButtonRow {
                    Layout.preferredWidth: 420
                    spacing: 10
                    stretch: true
                    BoxButton { text: "Use This Device Only" }
                    BoxButton { kind: "primary"; text: "Try Again" }
                }
                ButtonRow {
                    Layout.preferredWidth: 200
                    Layout.alignment: Qt.AlignTop
                    spacing: 10
                    stretch: true
                    BoxButton { text: "Use This Device Only" }
                    BoxButton { kind: "primary"; text: "Try Again" }
                }
                EqualWidthColumn {
                    Layout.alignment: Qt.AlignTop
                    spacing: 8
                    BoxButton { size: "small"; text: "One" }
                    BoxButton { size: "small"; text: "Column of three" }
                    BoxButton { size: "small"; text: "Three" }
                }
            }
        }

        Section {
            label: "An alert's content, as its window shows it"
            Rectangle {
                implicitWidth: alertBody.implicitWidth
                implicitHeight: alertBody.implicitHeight
                color: Theme.desk
                border.width: 1
                border.color: Theme.hair
                AlertBody {
                    id: alertBody
                    title: "Delete \u201cSpanish Verbs\u201d?"
                    message: "Its 240 cards and their answers are deleted from this computer."
                    buttons: [
                        AlertButton { text: "Cancel"; role: "cancel" },
                        AlertButton { text: "Delete Deck"; role: "destructive" }
                    ]
                }
            }
        }

        RowLayout {
            spacing: 20
            Layout.fillWidth: true

            BoxCard {
                Layout.preferredWidth: 300
                Layout.alignment: Qt.AlignTop
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    GroupLabel { text: "Field boxes"; Layout.margins: 16; Layout.bottomMargin: 0 }
                    FieldBox {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        placeholderText: "Deck name"
                    }
                    FieldBox {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        text: "Focused field"
                        focused: true
                    }
                    FieldBox {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        text: "Disabled"
                        enabled: false
                    }
                    T.TextArea {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        Layout.topMargin: 0
                        implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
                        padding: 12
                        wrapMode: TextEdit.Wrap
                        font: Theme.sans(16, Font.Normal)
                        color: Theme.ink
                        text: "A field of several lines grows its box, and the border follows it."
                        background: FieldFrame {}
                    }
                }
            }

            BoxCard {
                Layout.preferredWidth: 300
                Layout.preferredHeight: 210
                Layout.alignment: Qt.AlignTop
                radius: 12

                Flickable {
                    id: list
                    anchors.fill: parent
                    anchors.margins: 1
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    clip: true
                    contentHeight: lines.implicitHeight
                    contentY: 40
                    Column {
                        id: lines
                        width: list.width
                        Repeater {
                            model: 14
                            Text {
                                required property int index
                                x: 16
                                height: 28
                                verticalAlignment: Text.AlignVCenter
                                text: "Scrolled line " + (index + 1)
                                font: Theme.sans(14, Font.Normal)
                                color: Theme.ink
                            }
                        }
                    }
                }
                ScrollFade {
                    anchors.fill: list
                    flickable: list
                    color: Theme.card
                    fadeHeight: 84
                    cue: Theme.muted
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 8
                GroupLabel { text: "Paper grid and symbols" }
                PaperGrid {
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 60
                }
                Flow {
                    Layout.preferredWidth: 220
                    spacing: 6
                    Repeater {
                        model: ["checkmark.circle.fill", "exclamationmark.triangle", "wifi.slash", "gearshape",
                            "trash", "pencil", "square.and.arrow.up", "ellipsis", "eye", "person.crop.circle"]
                        Icon {
                            required property string modelData
                            name: modelData
                            size: 20
                            color: Theme.ink2
                        }
                    }
                }
            }
        }
            Section {
            label: "Card faces and marked text"
            RowLayout {
                spacing: 20
                Layout.fillWidth: true

                BoxCard {
                    Layout.preferredWidth: 460
                    Layout.preferredHeight: faces.implicitHeight + 40
                    Layout.alignment: Qt.AlignTop
                    ColumnLayout {
                        id: faces
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 12
                        CardFaceText {
                            Layout.fillWidth: true
                            markedText: "The capital of **France** is\nParis <not markup> & more"
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hair }
                        CardFaceText {
                            Layout.fillWidth: true
                            size: 18
                            key: "walk"
                            markedText: "She walked   home; we walk daily."
                        }
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    spacing: 10
                    BoldTarget { id: galleryBold }
                    BoldButton { objectName: "walk.bold"; bold: galleryBold }
                    MarkedTextField {
                        objectName: "walk.front"
                        Layout.fillWidth: true
                        bold: galleryBold
                        placeholder: "Front"
                        text: "The **mitochondria** turn food into energy"
                        minimumLines: 2
                    }
                    MarkedTextField {
                        Layout.fillWidth: true
                        bold: galleryBold
                        placeholder: "Back, with an empty field's placeholder"
                    }
                }
            }
        }
    }
}
