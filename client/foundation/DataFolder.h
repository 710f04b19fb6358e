// The folder that holds the application's own files: "Tessalo" in the user's data home
// (XDG_DATA_HOME, usually ~/.local/share). Read anew on each call; nothing is created.
#pragma once

#include <QStandardPaths>
#include <QString>

namespace tessalo {

inline QString dataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tessalo");
}

}  // namespace tessalo
