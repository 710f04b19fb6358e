// How the automatic download and install setting is read: from what the user stored, else from
// the build's default.
#pragma once

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tessalo::UpdateDefaults {

// The build's information key that turns automatic updates on.
inline constexpr const char* automaticKey = "TessaloAutomaticUpdates";

// The build's default: the key's value when it is a Boolean, else false.
bool shipped(const std::optional<QVariantMap>& information);
// A Boolean gives itself, a number whether it is not zero, a text its Boolean reading (after
// white space, an optional sign and leading zeros: "Y", "y", "T", "t" or a digit 1 to 9 is
// true); anything else, and nothing stored, gives `shipped`.
bool downloadsAutomatically(const QVariant& stored, bool shipped);

}  // namespace tessalo::UpdateDefaults
