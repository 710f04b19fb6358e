// The help paragraphs of each settings pane, in the settings text markup, as the page's help sheet
// shows them. Pure.
#pragma once

#include "navigation/SettingsPane.h"

#include <QStringList>

namespace tessalo::PaneHelp {

// One paragraph each, in display order; links to other panes use the application's scheme, and
// four paragraphs name the service's host.
QStringList lines(SettingsPane pane, bool signedIn);

}  // namespace tessalo::PaneHelp
