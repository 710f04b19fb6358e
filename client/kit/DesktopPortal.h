// The desktop portal's D-Bus address, for the kit's users of its interfaces.
#pragma once

#include <QString>

namespace tessalo::DesktopPortal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

}  // namespace tessalo::DesktopPortal
