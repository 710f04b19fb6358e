// The user's choice of look: follow the system, or always light, or always dark. Stored as its raw
// text under the setting "appearance".
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tessalo {

enum class Appearance { System, Light, Dark };

inline constexpr std::array<Appearance, 3> allAppearances{Appearance::System, Appearance::Light,
                                                          Appearance::Dark};

// "system", "light" or "dark".
QString rawValue(Appearance appearance);
// The case whose raw text equals `text` exactly (letter case counts), else nothing.
std::optional<Appearance> appearanceFromRaw(QStringView text);

}  // namespace tessalo
