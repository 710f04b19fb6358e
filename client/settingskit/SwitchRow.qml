import QtQuick
import Tessalo

// A setting row whose control is a switch; only the switch takes clicks. The owner stores the
// value `flipped` asks for and binds `checked` to it.
SettingRow {
    id: row

    property bool checked
    property bool switchEnabled: true
    signal flipped(bool on)

    SettingsSwitch {
        objectName: "switch"
        checked: row.checked
        enabled: row.switchEnabled
        Accessible.name: row.title
        onFlipped: (on) => row.flipped(on)
    }
}
