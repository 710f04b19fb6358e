// The update feed: a JSON document {"signed": "<items JSON text>", "ed25519": "<base64>"} whose
// items text is signed with the build's key. Nothing in it is read before the signature holds.
// Item fields: "version" (dotted numbers), "display_version", "published" (internet date-time),
// "info_url", "release_notes_url", "full_release_notes_url", "description", "critical", and
// "archives" keyed by CPU architecture, each {"url", "length", "ed25519"}.
#pragma once

#include "UpdateItem.h"

#include <QList>
#include <QString>

#include <compare>
#include <optional>
#include <variant>

namespace tessalo::Feed {

inline constexpr qint64 documentLimit = qint64{1} << 20;
inline constexpr qint64 notesLimit = qint64{2} << 20;
inline constexpr qint64 archiveLimit = qint64{1} << 30;

// The items the signed text holds for `architecture`, or the reason the document is refused.
// Items that are malformed, or whose addresses are neither https nor http to this computer, are
// left out; an archive of another architecture does not make an item information only.
std::variant<QList<UpdateItem>, QString> read(const QByteArray& document, const QByteArray& publicKey,
                                              const QString& architecture);

// The newest item strictly newer than `running`; absent when there is none.
std::optional<UpdateItem> newest(const QList<UpdateItem>& items, const QString& running);

// https anywhere, http only to this computer (loopback addresses and "localhost").
bool allowedAddress(const QUrl& url);

}  // namespace tessalo::Feed

namespace tessalo::Version {

// The numbers of a dotted version ("2", "1.10.3"); absent for anything else.
std::optional<QList<quint32>> parse(const QString& text);
// Missing trailing numbers count as 0, so "1.2" equals "1.2.0".
std::strong_ordering compare(const QList<quint32>& a, const QList<quint32>& b);

}  // namespace tessalo::Version
