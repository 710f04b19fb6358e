import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessalo

// The form of a picture card: the type picker (new cards), the picture-box editor, the extra,
// the tags, and for a changed card the delete row. At most 720 wide, centred.
ScrollView {
    id: form

    required property CardEditorModel model

    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    Component.onDestruction: form.model.pictures.resetHistory()

    ColumnLayout {
        x: (form.availableWidth - width) / 2
        width: Math.min(form.availableWidth, 720) - 40
        spacing: 22

        Item { implicitHeight: 1 }

        TypePicker {
            visible: form.model.isNew
            editor: form.model
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            GroupLabel { text: "Picture" }
            OcclusionEditor {
                Layout.fillWidth: true
                editor: form.model.pictures
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            GroupLabel { text: "Extra" }
            MarkedTextField {
                id: extra
                objectName: "walk.pictureExtra"
                Layout.fillWidth: true
                placeholder: "Shown with the answer. Optional."
                text: form.model.extra
                minimumLines: 1
                maximumLines: 4
                area.onTextChanged: form.model.extra = extra.text
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            GroupLabel { text: "Tags" }
            TagsField {
                Layout.fillWidth: true
                editor: form.model
            }
            Text {
                Layout.fillWidth: true
                text: "Space separated, optional. Tags are how you slice a big deck into a session worth doing."
                wrapMode: Text.Wrap
                font: Theme.sans(13)
                color: Theme.muted
            }
        }

        DeleteRow {
            Layout.fillWidth: true
            visible: !form.model.isNew
            editor: form.model
            text: "Delete Cards"
        }

        Item { implicitHeight: 1 }
    }
}
