// Name-based card ids (UUID version 5: SHA-1 over the namespace's bytes and the name's UTF-8),
// so that the same note and ordinal always give the same card id on every device.
#pragma once

#include <QString>
#include <QUuid>

namespace tessalo::CardIdentity {

// The namespace of card ids; the engine derives the ids of cards read from packages under it too.
inline const QUuid cardNamespace{QStringLiteral("74657373-616c-6f00-6361-726400000001")};

// Lower-case hyphenated text.
QString uuid5(const QUuid& space, const QString& name);

}  // namespace tessalo::CardIdentity
