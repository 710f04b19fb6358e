/*
 * Reads, writes and deletes one JSON copy per device, named from a device id that must be a UUID,
 * and merges answers into its log by id. `read` flushes the file writers, decodes the file, and
 * sets an unreadable one aside while reporting why. `load` is `read` with the system clock. `save`
 * encodes everything except the two answer lists, then writes those lists in as separate pieces of
 * one document.
 */
#include "PairedCache.h"

#include "foundation/FileWriter.h"
#include "foundation/SafeFile.h"
#include "LocalCollection.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace tessalo {

bool PairedCache::isDeviceID(const QString& deviceID) {
  // Anchored, so the whole string must be hex groups of 8-4-4-4-12 joined by hyphens, in either
  // case; the pattern is built once and shared by every call.
  static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
      QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
  return uuid.match(deviceID).hasMatch();
}

std::optional<QString> PairedCache::fileURL(const QString& deviceID, const Storage& storage) {
  // A refused id yields no path at all, so nothing outside the UUID form ever reaches a file name.
  if (!isDeviceID(deviceID)) return std::nullopt;
  return storage.path(QStringLiteral("paired-") + deviceID + QStringLiteral(".json"));
}

PairedCache::Read PairedCache::read(const QString& deviceID, const Storage& storage, qint64 nowMs) {
  // Flushes the writers before the file is looked at, so a save still under way is read back
  // instead of the older text.
  FileWriter::flushAll();
  const auto path = fileURL(deviceID, storage);
  if (!path) {
    storage.recordError(QStringLiteral("collection"), QStringLiteral("paired cache refused: the device id is not a UUID"));
    return {};
  }
  // A missing file gives a Read with no cache and `unreadable` false, which `load` cannot tell
  // from a refused id.
  if (!QFile::exists(*path)) return {};
  try {
    return {json::decode<PairedCache>(MappedFile(*path)), false, std::nullopt, {}};
  } catch (const DescribedError& error) {
    storage.recordError(QStringLiteral("collection"), QStringLiteral("paired cache unreadable: ") + error.description());
    // When the move fails `keptAt` stays empty and the broken file remains at `path`.
    const auto keptAt = LocalCollection::setAside(*path, QStringLiteral("paired-") + deviceID, storage, nowMs);
    return {std::nullopt, true, keptAt, error.description()};
  }
}

std::optional<PairedCache> PairedCache::load(const QString& deviceID, const Storage& storage) {
  return read(deviceID, storage, QDateTime::currentMSecsSinceEpoch()).cache;
}

void PairedCache::save(const QString& deviceID, const Storage& storage, SavedText* saved) const {
  const auto path = fileURL(deviceID, storage);
  if (!path) throw FileError(QStringLiteral("The signed-in copy could not be saved: the device id is not valid."));
  if (auto problem = makeFolder(storage.folder)) throw FileError(*problem);
  // The copy keeps collection, cursor and lastSyncedAt; its emptied lists only mark where the real
  // answers are written.
  PairedCache rest = *this;
  rest.events = Server::Reviews();
  rest.pending = Server::Reviews();
  // Keys in Qt's order: collection, cursor, events, lastSyncedAt, pending. Past the answers known to
  // the service only a number and the waiting answers follow, so the last empty list of that key
  // is theirs. The answers are written where they lie, a piece at a time.
  static const QByteArray emptyEvents = QByteArrayLiteral("\"events\":[]");
  static const QByteArray emptyPending = QByteArrayLiteral("\"pending\":[]}");
  const QByteArray text = json::encode(rest);
  const qsizetype at = text.lastIndexOf(emptyEvents);
  // Both markers must be found, or the pieces below would cut the text in the wrong place.
  if (at < 0 || !text.endsWith(emptyPending)) {
    throw EncodeError(QStringLiteral("The signed-in copy's answers could not be placed."));
  }
  const qsizetype afterEvents = at + emptyEvents.size() - 1;  // at its closing bracket
  const QByteArrayView whole(text);
  // Five pieces: the text up to and including the events' `[`, the events, the text from that `]`
  // to the pending list's `[`, the pending answers, then `]}`. For a text ending
  // `"events":[],"lastSyncedAt":null,"pending":[]}` the middle piece is
  // `],"lastSyncedAt":null,"pending":[`.
  writeDocument(*path,
                {whole.first(afterEvents), &events, whole.sliced(afterEvents, text.size() - 2 - afterEvents),
                 &pending, QByteArrayView("]}")},
                storage, saved);
}

void PairedCache::remove(const QString& deviceID, const Storage& storage) {
  // A refused id deletes nothing, and the outcome of the removal is ignored.
  if (const auto path = fileURL(deviceID, storage)) QFile::remove(*path);
}

void PairedCache::absorb(const Server::Reviews& incoming) {
  if (incoming.isEmpty()) return;
  QSet<CompactId> known;
  known.reserve(events.size() + incoming.size());
  for (const Server::Review& event : events) known.insert(event.id);
  for (const Server::Review& event : incoming) {
    // Ids go into `known` as they are appended, so a later repeat within the same batch is
    // skipped.
    if (known.contains(event.id)) continue;
    known.insert(event.id);
    events.append(event);
  }
}

}  // namespace tessalo
