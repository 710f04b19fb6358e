// The interface kit: every control in one gallery.
#include "ShotRow.h"

namespace {

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "kit", .state = "gallery", .fixture = "empty", .qml = "qrc:/Tessalo/views/kit/KitGallery.qml"},
}};

}  // namespace
