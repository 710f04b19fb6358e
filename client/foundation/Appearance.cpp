/*
 * Converts Appearance values to and from the raw text stored for them.
 */
#include "foundation/Appearance.h"

namespace tessalo {

QString rawValue(Appearance appearance) {
  switch (appearance) {
    case Appearance::Light: return QStringLiteral("light");
    case Appearance::Dark: return QStringLiteral("dark");
    case Appearance::System: break;
  }
  // System breaks out of the switch, so it and any value outside the three cases yield "system".
  return QStringLiteral("system");
}

std::optional<Appearance> appearanceFromRaw(QStringView text) {
  for (Appearance appearance : allAppearances) {
    if (text == rawValue(appearance)) return appearance;
  }
  return std::nullopt;
}

}  // namespace tessalo
