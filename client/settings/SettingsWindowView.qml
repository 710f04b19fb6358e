import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessalo

// The settings page in the main window: the rail, the masthead with "Saved" and Done, the pane,
// the footer with its help button, and the help, sign-in and sign-out sheets.
Item {
    id: page

    property Store store: null
    property SettingsWindowState state: SettingsWindowController.state
    // Set by the shell as the account screens and the export land.
    property Component accountPane: null
    property Component signInView: null
    property Component signOutView: null
    property Component exportRow: null

    readonly property SettingsPageModel model: SettingsPageModel {
        store: page.store
        state: page.state
    }
    readonly property string paneWord: state ? state.pane : "general"
    // Escape belongs to whatever is open above the page: its sheets here; an open popup already
    // keeps window shortcuts outside it from firing.
    readonly property bool covered: helpSheet.visible || signInSheet.visible || signOutSheet.visible

    implicitWidth: 780
    implicitHeight: 540
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Theme.desk
    }

    // What the walks read: the pane's word.
    Text {
        objectName: "walk.settingsPane"
        width: 1
        height: 1
        opacity: 0
        text: page.paneWord
        Accessible.ignored: true
    }

    // How many times "Saved" has shown: a walk on a busy machine may read the page only after the
    // word has faded again.
    property int savedShown: 0
    Connections {
        target: page.model
        function onSavedVisibleChanged() { if (page.model.savedVisible) ++page.savedShown }
    }
    Text {
        objectName: "walk.savedShown"
        width: 1
        height: 1
        opacity: 0
        text: String(page.savedShown)
        Accessible.ignored: true
    }

    Text {
        objectName: "walk.appearance.resolved"
        width: 1
        height: 1
        opacity: 0
        text: Theme.dark ? "dark" : "light"
        Accessible.ignored: true
    }

    // The keyboard starts on the rail, at the pane shown.
    TabOrder {
        home: rail.selectedRow
    }

    SettingsLinkHandler {
        handle: function (url) { return page.model.handleLink(url) }
    }

    // Below its minimum the page is cut, never squeezed.
    RowLayout {
        width: Math.max(page.width, page.implicitWidth)
        height: Math.max(page.height, page.implicitHeight)
        spacing: 0

        SettingsRail {
            id: rail
            Layout.fillHeight: true
            Layout.preferredWidth: 214
            store: page.store
            state: page.state
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.hair
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                objectName: "masthead"
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.topMargin: 24
                Layout.bottomMargin: 14
                spacing: 8

                Text {
                    objectName: "pageTitle"
                    Layout.alignment: Qt.AlignBaseline
                    text: page.model.title
                    font: Theme.tracked(Theme.serif(26, Font.Medium), -0.4)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 16
                }
                Row {
                    objectName: "walk.saved"
                    // What the walks read.
                    readonly property string text: page.model.savedVisible ? "Saved" : ""
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 5
                    opacity: page.model.savedVisible ? 1 : 0
                    Accessible.ignored: !page.model.savedVisible
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Saved"
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark"
                        size: 15
                        color: Theme.moss
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Saved"
                        font: Theme.sans(12.5, Font.DemiBold)
                        color: Theme.moss
                    }
                }
                SettingsButton {
                    id: done
                    objectName: "walk.settingsDone"
                    Layout.alignment: Qt.AlignVCenter
                    kind: "primary"
                    buttonWidth: 96
                    text: "Done"
                    onClicked: SettingsWindowController.close()
                    HoverHandler { id: doneHover }
                    T.ToolTip.visible: doneHover.hovered
                    T.ToolTip.delay: 600
                    T.ToolTip.text: "Back to your decks"

                    Shortcut {
                        objectName: "escape"
                        sequences: ["Escape"]
                        context: Qt.WindowShortcut
                        enabled: !page.covered
                        onActivated: done.clicked()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.hair
            }

            Loader {
                id: paneArea
                objectName: "paneArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: {
                    switch (page.paneWord) {
                    case "scheduling": return schedulingPane
                    case "sync": return syncPane
                    case "account": return accountPage
                    case "about": return aboutPane
                    default: return generalPane
                    }
                }
            }

            Rectangle {
                objectName: "footer"
                Layout.fillWidth: true
                implicitHeight: footerRow.implicitHeight + 22 + 1
                color: Theme.desk2

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.hair
                }

                RowLayout {
                    id: footerRow
                    x: 28
                    y: 12
                    width: parent.width - 56
                    spacing: 14

                    Text {
                        objectName: "footerSentence"
                        Layout.fillWidth: true
                        text: page.model.footer
                        font: Theme.sans(12.5)
                        color: Theme.muted
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Item { Layout.minimumWidth: 12 }

                    T.AbstractButton {
                        id: helpButton
                        objectName: "walk.help"
                        padding: 0
                        focusPolicy: Qt.TabFocus
                        implicitWidth: implicitContentWidth
                        implicitHeight: implicitContentHeight
                        text: "How this page works"
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        onClicked: page.model.openHelp()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        HoverHandler { id: helpHover; cursorShape: Qt.PointingHandCursor }
                        T.ToolTip.visible: helpHover.hovered
                        T.ToolTip.delay: 600
                        T.ToolTip.text: text

                        background: Rectangle {
                            color: "transparent"
                            radius: 4
                            FocusRing { target: parent; shown: helpButton.activeFocus }
                        }
                        contentItem: Row {
                            spacing: 6
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "questionmark.circle.fill"
                                size: 18
                                color: Theme.moss
                                secondColor: CardBox.onMoss
                            }
                            Text {
                                id: helpLabel
                                anchors.verticalCenter: parent.verticalCenter
                                text: helpButton.text
                                font: Theme.sans(13, Font.Medium)
                                color: Theme.ink
                                Rectangle {
                                    y: helpLabel.baselineOffset + 2
                                    width: helpLabel.implicitWidth
                                    height: 1
                                    color: CardBox.outline
                                }
                            }
                        }

                        Shortcut {
                            // On layouts where "?" needs Shift, the key arrives with Shift held.
                            // There one key matches two of these sequences, which Qt reports as
                            // ambiguous; they are all this one shortcut, so that is a press too.
                            sequences: ["Ctrl+?", "Ctrl+Shift+/", "Ctrl+Shift+?"]
                            context: Qt.WindowShortcut
                            enabled: !page.covered
                            onActivated: helpButton.clicked()
                            onActivatedAmbiguously: helpButton.clicked()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: generalPane
        GeneralPane { store: page.store; actions: page.model.actions }
    }
    Component {
        id: schedulingPane
        SchedulingPane { store: page.store; actions: page.model.actions }
    }
    Component {
        id: syncPane
        SyncPane { store: page.store; actions: page.model.actions }
    }
    Component {
        id: accountPage
        SettingsPage {
            actions: page.model.actions
            Loader {
                Layout.fillWidth: true
                sourceComponent: page.accountPane
                // The pane speaks for this page's store and reports to its actions.
                onLoaded: {
                    if ("store" in item) item.store = Qt.binding(() => page.store)
                    if ("actions" in item) item.actions = Qt.binding(() => page.model.actions)
                }
            }
        }
    }
    Component {
        id: aboutPane
        AboutPane { store: page.store; actions: page.model.actions; exportRow: page.exportRow }
    }

    PaneHelpSheet {
        id: helpSheet
        objectName: "helpSheet"
        model: page.model
        transientParent: page.Window.window
    }

    Connections {
        target: page.model
        function onHelpChanged() { page.follow(helpSheet, page.model.helpOpen) }
    }

    SettingsSheet {
        id: signInSheet
        objectName: "signInSheet"
        transientParent: page.Window.window
        form: page.signInView
        onVisibleChanged: if (!visible && page.state) page.state.signingIn = false
    }

    SettingsSheet {
        id: signOutSheet
        objectName: "signOutSheet"
        transientParent: page.Window.window
        form: page.signOutView
        onVisibleChanged: if (!visible && page.state) page.state.signingOut = false
    }

    Connections {
        target: page.state
        function onSigningInChanged() { page.followSigning() }
        function onSigningOutChanged() { page.followSigning() }
    }

    // A sheet opens and closes with its state field.
    function follow(sheet, wanted) {
        // Opened once the click or key that asked for it is over, so that its release cannot
        // reach the new window's controls.
        if (wanted && !sheet.visible) Qt.callLater(openIfWanted, sheet)
        else if (!wanted && sheet.visible) sheet.accept()
    }
    function openIfWanted(sheet) {
        const wanted = sheet === helpSheet ? model.helpOpen
                     : sheet === signInSheet ? (state && state.signingIn)
                     : (state && state.signingOut)
        if (wanted && !sheet.visible) sheet.open()
    }
    function followSigning() {
        if (!state) return
        // Until the account screens hand in their views there is nothing to show.
        if (state.signingIn && signInView === null) state.signingIn = false
        if (state.signingOut && signOutView === null) state.signingOut = false
        follow(signInSheet, state.signingIn)
        follow(signOutSheet, state.signingOut)
    }

    Component.onCompleted: {
        follow(helpSheet, model.helpOpen)
        followSigning()
    }
}
