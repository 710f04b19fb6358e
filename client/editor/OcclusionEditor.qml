import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tessalo

// The picture-box editor: the chooser until there is a picture, then the canvas with the boxes,
// the summary and the tools (undo, redo, delete, the box's card, the same-card switch and
// Replace Picture); under it the last problem taking a picture in.
// A column of positioned rows, not a layout: the canvas and the wrapped summary take their height
// from the width they are given, which a layout of this Qt does not follow.
Column {
    id: root

    required property OcclusionEditorModel editor

    spacing: 10

    function chooseFile() {
        fileDialog.open()
    }

    // A focused text field keeps its own Ctrl+Z: it takes the keys before a window shortcut.
    Shortcut {
        sequences: [StandardKey.Undo]
        enabled: root.editor.hasPicture && root.editor.canUndo
        onActivated: root.editor.undo()
    }
    Shortcut {
        sequences: [StandardKey.Redo]
        enabled: root.editor.hasPicture && root.editor.canRedo
        onActivated: root.editor.redo()
    }

    PictureChooser {
        width: root.width
        visible: !root.editor.hasPicture
        editor: root.editor
        onChooseFile: root.chooseFile()
    }

    Item {
        id: frame
        objectName: "canvasFrame"
        visible: root.editor.hasPicture
        width: root.width
        // Fitted by the picture's ratio; a very tall picture is kept within a screenful.
        readonly property real fittedHeight: Math.min(width / root.editor.aspect, 560)
        implicitHeight: fittedHeight

        Rectangle {
            id: canvasBox
            width: Math.min(frame.width, frame.fittedHeight * root.editor.aspect)
            height: frame.fittedHeight
            radius: 8
            color: CardBox.card2
            clip: true

            CardPicture {
                anchors.fill: parent
                url: root.editor.pictureUrl
            }

            OcclusionCanvas {
                id: canvas
                objectName: "walk.canvas"
                anchors.fill: parent
                editor: root.editor
                activeFocusOnTab: true
                Accessible.role: Accessible.Graphic
                Accessible.name: root.editor.canvasLabel
                Accessible.description: "Drag across the picture to hide a part of it."
                onActiveFocusChanged: root.editor.canvasFocused = activeFocus
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
                        if (root.editor.selection < 0)
                            return
                        root.editor.deleteSelected()
                        event.accepted = true
                    } else if (event.matches(StandardKey.Paste)) {
                        root.editor.paste()
                        event.accepted = true
                    }
                }
                Connections {
                    target: root.editor
                    function onChanged() {
                        if (root.editor.canvasFocused && !canvas.activeFocus)
                            canvas.forceActiveFocus()
                    }
                }
            }

            // The picture and the boxes on it end inside the frame's rounded corners.
            CornerMask {
                anchors.fill: parent
                radius: 8
                color: Theme.desk
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: Theme.hair
            }

            PictureDrop {
                anchors.fill: parent
                editor: root.editor
            }
        }
    }

    Column {
        visible: root.editor.hasPicture
        width: root.width
        spacing: 6
        Text {
            objectName: "occlusionSummary"
            width: parent.width
            text: root.editor.summary
            wrapMode: Text.Wrap
            font: Theme.sans(14)
            color: root.editor.summaryWarns ? CardBox.hardInk : Theme.muted
        }
        Row {
            visible: HardwareKeyboard.connected
            spacing: 5
            KeyCap { key: "⌫"; tint: Theme.ink }
            Text { text: "deletes the selected box,"; font: Theme.sans(13); color: Theme.muted }
            KeyCap { key: "Ctrl"; tint: Theme.ink }
            KeyCap { key: "Z"; tint: Theme.ink }
            Text { text: "undoes."; font: Theme.sans(13); color: Theme.muted }
        }
    }

    Column {
        visible: root.editor.hasPicture
        width: root.width
        spacing: 12

        EqualWidthRow {
            width: parent.width
            spacing: 8
            stretch: true
            BoxButton {
                objectName: "walk.undoBox"
                text: "Undo"
                size: "small"
                enabled: root.editor.canUndo
                onClicked: root.editor.undo()
            }
            BoxButton {
                objectName: "walk.redoBox"
                text: "Redo"
                size: "small"
                enabled: root.editor.canRedo
                onClicked: root.editor.redo()
            }
            BoxButton {
                objectName: "walk.deleteBox"
                text: "Delete Box"
                kind: "danger"
                size: "small"
                enabled: root.editor.canDeleteBox
                onClicked: root.editor.deleteSelected()
            }
        }

        Row {
            visible: root.editor.cardMenuShown
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "This box is on"
                font: Theme.sans(15, Font.Medium)
                color: Theme.ink2
            }
            BoxButton {
                id: cardButton
                objectName: "walk.boxCard"
                text: root.editor.cardMenuTitle
                size: "small"
                menu: cardMenu
                BoxMenu {
                    id: cardMenu
                    // Placed before the fixed items: a Repeater's items would land after them.
                    Instantiator {
                        model: root.editor.cardMenuItems
                        onObjectAdded: (index, item) => cardMenu.insertItem(index, item)
                        onObjectRemoved: (index, item) => cardMenu.removeItem(item)
                        MenuItem {
                            required property var modelData
                            text: modelData.label
                            checkable: true
                            checked: modelData.checked
                            onTriggered: root.editor.assignSelected(modelData.ordinal)
                        }
                    }
                    MenuSeparator { visible: root.editor.ownCardOffered; height: visible ? implicitHeight : 0 }
                    MenuItem {
                        objectName: "walk.ownCard"
                        text: "A Card of Its Own"
                        // Lined up with the card items, which keep room for the check mark.
                        leftPadding: padding + 28 + spacing
                        visible: root.editor.ownCardOffered
                        height: visible ? implicitHeight : 0
                        onTriggered: root.editor.assignSelectedOwnCard()
                    }
                }
            }
        }

        BoxSwitch {
            objectName: "walk.sameCard"
            text: "New boxes join the selected card"
            checked: root.editor.sameCard
            onToggled: root.editor.sameCard = checked
        }

        BoxButton {
            text: "Replace Picture"
            size: "small"
            menu: replaceMenu
            BoxMenu {
                id: replaceMenu
                MenuItem {
                    text: "Paste"
                    icon.source: Theme.iconSource("photo.on.rectangle", Theme.ink)
                    enabled: root.editor.canPaste
                    onTriggered: root.editor.paste()
                }
                MenuItem {
                    text: "Choose File"
                    icon.source: Theme.iconSource("folder", Theme.ink)
                    onTriggered: root.chooseFile()
                }
            }
        }
    }

    Text {
        objectName: "occlusionProblem"
        width: root.width
        visible: text.length > 0
        text: root.editor.problem
        wrapMode: Text.Wrap
        font: Theme.sans(14, Font.Medium)
        color: Theme.again
    }

    FileChooser {
        id: fileDialog
        title: "Choose a Picture"
        currentFolder: root.editor.picturesFolder
        nameFilters: ["Pictures (*.png *.jpg *.jpeg *.heic *.heif *.avif *.gif *.webp *.tif *.tiff *.bmp)", "All files (*)"]
        onAccepted: root.editor.takeFile(selectedFile)
    }
}
