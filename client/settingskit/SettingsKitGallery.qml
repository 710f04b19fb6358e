import QtQuick
import QtQuick.Layouts
import Tessalo

// Every settings control in its states, for looking at: cards with and without a note, rows with
// and without detail, details with key caps and links, notices, links, buttons, switches on, off
// and disabled, segmented choices, number fields, a path row, the lockup, and a page that scrolls.
Desk {
    id: gallery

    width: 1180
    implicitHeight: page.implicitHeight + 48

    RowLayout {
        id: page
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 28

        ColumnLayout {
            Layout.preferredWidth: 600
            Layout.alignment: Qt.AlignTop
            spacing: 26

            Lockup { mark: 22; size: 18 }

            SettingsCard {
                title: "Appearance"
                note: "Match Computer follows the desktop's light or dark setting, also when it changes at night."

                SettingRow {
                    title: "Appearance"
                    SettingsSegmented {
                        name: "Appearance"
                        implicitWidth: 320
                        options: [{ title: "Match Computer", value: "system" }, { title: "Light", value: "light" },
                                  { title: "Dark", value: "dark" }]
                        selection: "light"
                        onPicked: (value) => selection = value
                    }
                }
                RowRule {}
                SwitchRow {
                    id: rememberMain
                    title: "Remember where the main window goes"
                    detail: "Off, it opens in the middle every time."
                    checked: true
                    onFlipped: (on) => checked = on
                }
                RowRule {}
                SwitchRow {
                    title: "Remember where other windows go"
                    checked: false
                    onFlipped: (on) => checked = on
                }
                RowRule {}
                SwitchRow {
                    title: "Download and install automatically"
                    detail: "Updates are off in development builds."
                    checked: true
                    switchEnabled: false
                }
                PhoneRule {}
                RowRule {}
                SettingRow {
                    title: "Put every window back in the middle"
                    detail: "Double-click a window's empty top strip to put just that one back."
                    SettingsButton { text: "Put Back"; kind: "secondary" }
                }
            }

            SettingsCard {
                title: "Scheduling"

                SettingRow {
                    title: "Target retention"
                    detail: "Type a number from 70 to 98 and press [[Return]], or click away: it saves as soon as you leave the field."
                    NumberField {
                        name: "Target retention"
                        low: 70
                        high: 98
                        unit: "%"
                        value: 90
                        onCommitted: (number) => value = number
                    }
                }
                RowRule {}
                SettingRow {
                    title: "New cards a day"
                    NumberField {
                        name: "New cards a day"
                        high: 9999
                        value: 30
                        onCommitted: (number) => value = number
                    }
                }
                RowRule {}
                SettingRow {
                    title: "Fitting"
                    detail: "Signed in, the server keeps one schedule. [Sync settings on the web](https://tessalo.example/settings#scheduling) says how answers get there."
                    SettingsButton { text: "Fit Now"; kind: "primary" }
                }
                RowRule {}
                SettingRow {
                    title: "Disabled button"
                    SettingsButton { text: "Check Now"; kind: "secondary"; enabled: false }
                }
            }

            SettingsCard {
                title: "Data"

                PathRow {
                    title: "Collection"
                    detail: "Your decks, cards, and every answer, as a file you can read."
                    folder: "/home/ada/.local/share/Tessalo/collections/a-rather-long-folder-name-that-will-not-fit/in-the-well"
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 26

            SettingsCard {
                title: "Details and links"

                SettingRow {
                    title: "Key caps in a sentence"
                    detail: "Sync Now sends and fetches right away. [[⌘R]] does the same, and [[⇧⌘E]] exports; [Account](tessalo://settings/account) signs out."
                }
                RowRule {}
                SettingRow {
                    title: "Outside text, shown as written"
                    detail: "ada+[[work]]@example.com on [tessalo.example](https://x)"
                    markup: false
                }
                RowRule {}
                SettingRow {
                    title: "Link columns"
                    ColumnLink { title: "Support"; url: "https://tessalo.example/support"; columnWidth: 172 }
                }
                RowRule {}
                SettingRow {
                    title: "A settings link"
                    ColumnLink { title: "Sync"; url: "tessalo://settings/sync"; columnWidth: 172 }
                }
            }

            SettingsCard {
                title: "Notices"
                note: "A note under a card, in quiet text."

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.margins: 14
                    spacing: 10
                    Notice { text: "This computer is offline. Answers wait here and go when it is back."; tone: "warn" }
                    Notice { text: "The server no longer knows this computer. Sign in again to keep syncing."; tone: "bad" }
                }
            }

            SettingsCard {
                title: "Help text"

                Repeater {
                    model: [
                        "[[⌘,]] opens Settings from anywhere in Tessalo, and [[Esc]] closes it.",
                        "Signing out on [Account](tessalo://settings/account) turns syncing off; this computer keeps its collection."
                    ]
                    SettingRow {
                        required property string modelData
                        title: ""
                        detail: modelData
                    }
                }
            }

            SettingsCard {
                title: "A page that scrolls"

                SettingsPage {
                    Layout.fillWidth: true
                    implicitHeight: 220
                    SettingsCard { title: "First"; SettingRow { title: "One row" } }
                    SettingsCard { title: "Second"; SettingRow { title: "Another row"; detail: "With a detail." } }
                    SettingsCard { title: "Third"; SettingRow { title: "Below the fold" } }
                }
            }
        }
    }
}
