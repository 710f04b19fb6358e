// The settings controls: every control and state in one gallery.
#include "ShotRow.h"

namespace settings_kit_rows {

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "settings-kit", .state = "gallery", .fixture = "empty",
     .qml = "qrc:/Tessalo/settingskit/SettingsKitGallery.qml"},
}};

}  // namespace settings_kit_rows
