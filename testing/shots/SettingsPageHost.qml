import QtQuick
import Tessalo

// The settings page as the main window holds it: with the account pane, its two sheets and the
// export row the shell hands in.
SettingsWindowView {
    accountPane: Component { AccountCards {} }
    signInView: Component { SignInView {} }
    signOutView: Component { SignOutSheet {} }
    exportRow: Component { ExportEverythingRow {} }
}
