import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// The column at the left of the settings page: the lockup, a row per pane, the version and the
// account line that leads to the account pane.
Rectangle {
    id: rail

    property Store store: null
    property SettingsWindowState state: null
    readonly property SettingsRailModel model: SettingsRailModel {
        store: rail.store
        state: rail.state
    }

    implicitWidth: 214
    color: Theme.desk2

    // The row of the pane shown: where the page's keyboard starts.
    property Item selectedRow: null
    // The rows are one stop for Tab, at the selected pane; Up and Down choose the pane above or
    // below, as in a list.
    function step(from, by) {
        const row = rows.itemAt(from + by)
        if (!row) return
        rail.model.choose(row.modelData.word)
        row.forceActiveFocus(Qt.TabFocusReason)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item { Layout.preferredHeight: 48 }

        Lockup {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 20
            mark: 26
            size: 18
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 2

            Repeater {
                id: rows
                model: rail.model.rows

                T.AbstractButton {
                    id: row

                    required property int index
                    required property var modelData
                    readonly property bool selected: rail.model.selected === modelData.word

                    objectName: "walk.rail." + modelData.word
                    Layout.fillWidth: true
                    implicitHeight: 32
                    leftPadding: 10
                    rightPadding: 10
                    text: modelData.title
                    checkable: false
                    // Set, not bound, and set again once the focus has moved: a row that had the
                    // focus would otherwise stay a Tab stop after the selection left it.
                    function follow() {
                        focusPolicy = selected ? Qt.TabFocus : Qt.NoFocus
                        activeFocusOnTab = selected
                        if (selected) rail.selectedRow = row
                    }
                    onSelectedChanged: follow()
                    onActiveFocusChanged: Qt.callLater(follow)
                    Component.onCompleted: follow()
                    Keys.onUpPressed: rail.step(index, -1)
                    Keys.onDownPressed: rail.step(index, 1)
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.selected: selected
                    // The keyboard on the rail goes along to the pane chosen.
                    onClicked: {
                        const keyboardHere = rail.selectedRow !== null && rail.selectedRow.activeFocus
                        rail.model.choose(modelData.word)
                        if (keyboardHere) row.forceActiveFocus(Qt.MouseFocusReason)
                    }

                    background: Rectangle {
                        radius: 7
                        color: row.selected ? Theme.card : "transparent"
                        border.width: row.selected ? 1 : 0
                        border.color: Theme.hair
                        FocusRing { target: parent; shown: row.activeFocus }
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                            Icon {
                                anchors.centerIn: parent
                                name: row.modelData.symbol
                                size: 17
                                color: row.selected ? Theme.moss : Theme.ink2
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.text
                            font: Theme.sans(14, row.selected ? Font.DemiBold : Font.Medium)
                            color: Theme.ink
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 24
        }

        ColumnLayout {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 18
            spacing: 4

            TextEdit {
                objectName: "railVersion"
                text: rail.model.versionLine
                font: Theme.mono(12.5)
                color: Theme.muted
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
            }

            T.AbstractButton {
                id: account
                objectName: "walk.rail.accountLine"
                text: rail.model.accountLine
                padding: 0
                focusPolicy: Qt.TabFocus
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight
                Accessible.role: Accessible.Link
                Accessible.name: text
                onClicked: rail.model.openAccount()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                HoverHandler { id: accountHover; cursorShape: Qt.PointingHandCursor }
                T.ToolTip.visible: accountHover.hovered
                T.ToolTip.delay: 600
                T.ToolTip.text: "Open Account"

                background: Rectangle {
                    color: "transparent"
                    radius: 4
                    FocusRing { target: parent; shown: account.activeFocus }
                }
                contentItem: Text {
                    id: accountText
                    text: account.text
                    font: Theme.sans(13, Font.Medium)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    Rectangle {
                        y: accountText.baselineOffset + 2
                        width: accountText.implicitWidth
                        height: 1
                        color: CardBox.outline
                    }
                }
            }
        }
    }
}
