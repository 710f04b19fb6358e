// Where the desktop portal answers on the session bus, for the kit's calls to it: the file chooser
// and the appearance setting.
#pragma once

#include <QString>

namespace tessalo {

inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

}  // namespace tessalo
