// The signed-in computer's copy of its collection, so that studying works offline and answers
// are never lost between launches: the last collection fetched, the answers the service knows,
// the answers given here and not yet accepted, the sync cursor and the last sync time. One file
// per signed-in device, "paired-<device id>.json" in the data folder, written whole and
// atomically; an unreadable one is set aside and reported as absent. Used on the main thread.
#pragma once

#include "foundation/ReferenceDate.h"
#include "foundation/Storage.h"
#include "service/Server.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tessalo {

struct SavedText;

struct PairedCache {
  Server::Collection collection;
  Server::Reviews events;   // known to the service, in the order absorbed; ids are unique
  Server::Reviews pending;  // given here, not yet accepted, in the order given
  qint64 cursor = 0;
  std::optional<QDateTime> lastSyncedAt;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("collection", r.collection);
    v("events", r.events);
    v("pending", r.pending);
    v("cursor", r.cursor);
    v("lastSyncedAt", r.lastSyncedAt);
  }

  // The device id comes from the service and becomes part of a file name, so only a UUID is
  // accepted: anything else has no file.
  static bool isDeviceID(const QString& deviceID);
  static std::optional<QString> fileURL(const QString& deviceID, const Storage& storage = Storage::standard());
  // What reading the file found: the cache, or why there is none. An unreadable file is recorded
  // and set aside under the time `nowMs`; when it could not be moved, it still lies in place and
  // must not be written over.
  struct Read;
  static Read read(const QString& deviceID, const Storage& storage, qint64 nowMs);
  // The cache, or nothing when there is no file, it cannot be read or the device id is refused.
  static std::optional<PairedCache> load(const QString& deviceID, const Storage& storage = Storage::standard());
  // Throws FileError (a refused device id included), or EncodeError. `saved` as for
  // LocalCollection::save.
  void save(const QString& deviceID, const Storage& storage = Storage::standard(), SavedText* saved = nullptr) const;
  // Deletes the file; never fails.
  static void remove(const QString& deviceID, const Storage& storage = Storage::standard());

  // Appends the answers whose ids are not among `events` yet (`pending` is not consulted); a
  // repeated id in the batch is kept once, at its first place.
  void absorb(const Server::Reviews& incoming);
};

struct PairedCache::Read {
  std::optional<PairedCache> cache;
  bool unreadable = false;
  std::optional<QString> keptAt;  // unreadable: where the file now lies, when it could be moved
  QString reason;                 // unreadable: why it could not be read
};

}  // namespace tessalo
