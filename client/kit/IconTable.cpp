/*
 * Holds the fixed list of symbol names. names copies the whole list, and resource maps a listed
 * name to its ":/Icons/<name>.svg" Qt resource and any other name to an empty string.
 */
#include "kit/IconTable.h"

#include <algorithm>
#include <array>

namespace tessalo::IconTable {

namespace {

// Sorted, so that a name is found by binary search.
constexpr std::array<QStringView, 39> table{
    u"arrow.down",
    u"arrow.down.circle.fill",
    u"arrow.triangle.2.circlepath",
    u"arrow.trianglehead.2.clockwise",
    u"arrow.up.right",
    u"bold",
    u"calendar",
    u"checkmark",
    u"checkmark.circle.fill",
    u"chevron.down",
    u"chevron.left",
    u"chevron.right",
    u"clock.badge.exclamationmark",
    u"desktopcomputer",
    u"doc",
    u"ellipsis",
    u"exclamationmark.circle.fill",
    u"exclamationmark.triangle",
    u"eye",
    u"eye.slash",
    u"folder",
    u"gearshape",
    u"info.circle",
    u"ipad",
    u"iphone",
    u"laptopcomputer",
    u"pencil",
    u"person.crop.circle",
    u"person.crop.circle.badge.exclamationmark",
    u"photo.on.rectangle",
    u"questionmark.circle",
    u"questionmark.circle.fill",
    u"speaker.wave.2",
    u"speaker.wave.2.fill",
    u"speaker.wave.3",
    u"square.and.arrow.up",
    u"trash",
    u"wifi.slash",
    u"xmark.octagon.fill",
};

}  // namespace

QStringList names() {
  QStringList all;
  for (QStringView name : table) all << name.toString();
  return all;
}

QString resource(QStringView name) {
  // binary_search only finds names if the table stays in ascending QStringView order; an entry out
  // of order can be reported missing.
  if (!std::binary_search(table.begin(), table.end(), name)) return {};
  // The path is built only from a name that matched an entry exactly, so no other text can reach a
  // resource path.
  return QStringLiteral(":/Icons/") + name.toString() + QStringLiteral(".svg");
}

}  // namespace tessalo::IconTable
