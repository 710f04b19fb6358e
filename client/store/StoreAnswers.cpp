// Recording answers, and the two writers every change ends in: the collection file of a
// signed-out computer and the signed-in copy on disk. A failed or refused write keeps the change
// in memory and says so through the save message; the next successful write clears it.
#include "Store.h"

#include "foundation/ErrorText.h"

#include <cmath>

namespace tessalo {

quint32 Store::durationMs(double seconds) {
  const double ms = seconds * 1000.0;
  if (std::isnan(ms) || ms <= 0) return 0;
  if (ms >= longestAnswerMs) return longestAnswerMs;
  return static_cast<quint32>(ms);
}

bool Store::refuseAnswer(const QString& reason) {
  record(QStringLiteral("answer.not-recorded"), reason, true);
  assign(saveError_, std::optional<QString>(QStringLiteral("An answer could not be saved: ") + continuing(reason)),
         &Store::saveErrorChanged);
  return false;
}

bool Store::answer(const QString& cardID, int rating, double duration) {
  OpenCollection& collection = *open_;
  if (!collection.engine) return false;
  const QString device = deviceID();
  // An answer without its device could never be told apart from another device's.
  if (device.isEmpty()) return refuseAnswer(QStringLiteral("this device's sign-in could not be read."));
  if (rating < 0 || rating > 255) return refuseAnswer(QStringLiteral("The rating %1 is not one of 1 to 4.").arg(rating));
  Review event;
  try {
    event = collection.engine->answer(cardID.toStdString(), static_cast<std::uint8_t>(rating), durationMs(duration),
                                      device.toStdString(), services_.nowMs());
  } catch (const std::exception& error) {
    return refuseAnswer(describe(error));
  }
  const Server::Review review = fromEngine(event);
  if (collection.isPaired()) {
    collection.sync.pending.append(review);
    publishPending();
    persistCache();
  } else {
    collection.local.reviews.append(review);
    persistLocal();
  }
  assign(reviewCount_, collection.engine->count(), &Store::reviewCountChanged);
  changed(OpenCollection::Change::answered);
  return true;
}

void Store::refuseBlockedSave(const QString& what) {
  assign(saveError_,
         std::optional<QString>(QStringLiteral("Changes are not being saved: the ") + what +
                                QStringLiteral(" could not be read or set aside.")),
         &Store::saveErrorChanged);
}

void Store::persistLocal() {
  if (!open_->isLocal() || !open_->engine) return;
  if (savesBlocked_) {
    refuseBlockedSave(QStringLiteral("collection file"));
    return;
  }
  const std::shared_ptr<const OpenCollection> collection = open_;
  const Storage storage = services_.storage;
  // The snapshot shares the collection's lists, its answers block by block: taking it costs no
  // serialising here, and the next answer copies at most the last, unfilled block.
  auto snapshot = [collection, storage]() -> FileWriter::Write {
    return [local = collection->local, saved = collection->savedText, storage] { local.save(storage, saved.get()); };
  };
  writer_.submit(LocalCollection::fileURL(storage), std::move(snapshot),
                 [this, collection](std::exception_ptr failure) {
                   saved(*collection, failure, QStringLiteral("save.failed"),
                         QStringLiteral("Your answers are not being saved: "));
                 });
}

void Store::persistCache() {
  OpenCollection& collection = *open_;
  if (mode_ != Mode::paired || !collection.isPaired() || !collection.cache || !credentials()) return;
  collection.cache->pending = collection.sync.pending;
  collection.cache->cursor = collection.sync.cursor;
  collection.cache->lastSyncedAt = collection.sync.lastSyncedAt;
  if (collection.cacheSavesBlocked) {
    refuseBlockedSave(QStringLiteral("signed-in copy"));
    return;
  }
  const std::shared_ptr<const OpenCollection> held = open_;
  const Storage storage = services_.storage;
  auto snapshot = [held, storage]() -> FileWriter::Write {
    return [cache = *held->cache, deviceID = held->deviceID, saved = held->savedText, storage] {
      cache.save(deviceID, storage, saved.get());
    };
  };
  writer_.submit(PairedCache::fileURL(collection.deviceID, storage).value_or(collection.deviceID), std::move(snapshot),
                 [this, held](std::exception_ptr failure) {
                   saved(*held, failure, QStringLiteral("cache.save-failed"),
                         QStringLiteral("Your answers are not being saved on this device: "));
                 });
}

void Store::saved(const OpenCollection& collection, std::exception_ptr failure, const QString& kind,
                  const QString& opening) {
  // A collection no longer open has no say in what the screens show.
  if (&collection != open_.get() || collection.retired()) return;
  if (!failure) {
    assign(saveError_, std::optional<QString>(), &Store::saveErrorChanged);
    return;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    record(kind, describe(error), true);
    assign(saveError_, std::optional<QString>(opening + continuing(describe(error))), &Store::saveErrorChanged);
  }
}

void Store::flushSaves() { writer_.flush(); }

}  // namespace tessalo
