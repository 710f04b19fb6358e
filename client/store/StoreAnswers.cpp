// Recording answers, and the two writers every change ends in: the collection file of a
// signed-out computer and the signed-in copy on disk. A failed or refused write keeps the change
// in memory and says so through the save message; the next successful write clears it.
#include "Store.h"

#include "foundation/ErrorText.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessalo {

// Converts seconds to whole milliseconds by truncation. NaN, zero and negative durations give 0,
// and anything at or above longestAnswerMs is capped there. For example, 2.5 s gives 2500, and the
// cast never sees a value past the cap.
quint32 Store::durationMs(double seconds) {
  const double ms = seconds * 1000.0;
  if (std::isnan(ms) || ms <= 0) return 0;
  if (ms >= longestAnswerMs) return longestAnswerMs;
  return static_cast<quint32>(ms);
}

// Always returns false, so callers can return its result directly. The refusal is recorded as an
// error and also surfaces through the save message, where the next successful write clears it.
bool Store::refuseAnswer(const QString& reason) {
  record(QStringLiteral("answer.not-recorded"), reason, true);
  assign(saveError_, std::optional<QString>(QStringLiteral("An answer could not be saved: ") + continuing(reason)),
         &Store::saveErrorChanged);
  return false;
}

bool Store::answer(const QString& cardID, int rating, double duration) {
  OpenCollection& collection = *open_;
  // With no engine loaded the answer is dropped quietly: nothing is recorded and the save message
  // is untouched.
  if (!collection.engine) return false;
  const QString device = deviceID();
  // An answer without its device could never be told apart from another device's.
  if (device.isEmpty()) return refuseAnswer(QStringLiteral("this device's sign-in could not be read."));
  // The range check keeps the cast to std::uint8_t from wrapping, where 256 would otherwise become
  // 0. Values inside 0 to 255 reach the engine, and anything it throws becomes a refusal below.
  if (rating < 0 || rating > 255) return refuseAnswer(QStringLiteral("The rating %1 is not one of 1 to 4.").arg(rating));
  Review event;
  try {
    event = collection.engine->answer(cardID.toStdString(), static_cast<std::uint8_t>(rating), durationMs(duration),
                                      device.toStdString(), services_.nowMs());
  } catch (const std::exception& error) {
    return refuseAnswer(describe(error));
  }
  const Server::Review review = fromEngine(event);
  // Signed in, the answer joins the pending list, which is published and written to the signed-in
  // copy. Otherwise it is appended to the local reviews and the collection file is written.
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
  // Every local change bumps this counter before writing; unsaved() compares it with the count
  // captured by the last successful write to tell answers from other edits.
  ++open_->changes;
  writeLocal(false);
}

void Store::writeLocal(bool retry) {
  if (savesBlocked_) {
    // Setting unwritten keeps the change visible to saveAgain and unsaved() even though nothing is
    // handed to the writer.
    open_->unwritten = QStringLiteral("The collection file could not be read or set aside.");
    refuseBlockedSave(QStringLiteral("collection file"));
    return;
  }
  const std::shared_ptr<const OpenCollection> collection = open_;
  const Storage storage = services_.storage;
  const auto written = std::make_shared<OpenCollection::Written>();
  // The snapshot shares the collection's lists, its answers block by block: taking it costs no
  // serialising here, and the next answer copies at most the last, unfilled block.
  auto snapshot = [collection, storage, written]() -> FileWriter::Write {
    // Runs when the writer takes the snapshot, capturing how many answers and changes this write
    // covers. saved() copies these into written only if the write succeeds.
    written->answers = collection->local.reviews.size();
    written->changes = collection->changes;
    return [local = collection->local, saved = collection->savedText, storage] { local.save(storage, saved.get()); };
  };
  // The completion holds the collection it was submitted for, so saved() can ignore a result that
  // arrives after another collection has opened.
  writer_.submit(LocalCollection::fileURL(storage), std::move(snapshot),
                 [this, collection, written, retry](std::exception_ptr failure) {
                   saved(*collection, failure, QStringLiteral("save.failed"),
                         QStringLiteral("Your answers are not being saved: "), *written, retry);
                 });
}

void Store::persistCache() { writeCache(false); }

void Store::writeCache(bool retry) {
  OpenCollection& collection = *open_;
  // Outside a paired, signed-in collection with a cache, this returns without writing and without
  // marking anything unwritten.
  if (mode_ != Mode::paired || !collection.isPaired() || !collection.cache || !credentials()) return;
  // The sync state is copied into the cache before the blocked check, so the in-memory cache stays
  // current even when it cannot be written.
  collection.cache->pending = collection.sync.pending;
  collection.cache->cursor = collection.sync.cursor;
  collection.cache->lastSyncedAt = collection.sync.lastSyncedAt;
  if (collection.cacheSavesBlocked) {
    open_->unwritten = QStringLiteral("The signed-in copy could not be read or set aside.");
    refuseBlockedSave(QStringLiteral("signed-in copy"));
    return;
  }
  const std::shared_ptr<const OpenCollection> held = open_;
  const Storage storage = services_.storage;
  const auto written = std::make_shared<OpenCollection::Written>();
  auto snapshot = [held, storage, written]() -> FileWriter::Write {
    // The pending answers at snapshot time become the baseline unsaved() uses to count answers
    // added since the last good write.
    written->pending = held->cache->pending;
    return [cache = *held->cache, deviceID = held->deviceID, saved = held->savedText, storage] {
      cache.save(deviceID, storage, saved.get());
    };
  };
  // When no file URL can be built, the device id itself serves as the writer's key.
  writer_.submit(PairedCache::fileURL(collection.deviceID, storage).value_or(collection.deviceID), std::move(snapshot),
                 [this, held, written, retry](std::exception_ptr failure) {
                   saved(*held, failure, QStringLiteral("cache.save-failed"),
                         QStringLiteral("Your answers are not being saved on this device: "), *written, retry);
                 });
}

void Store::saved(const OpenCollection& collection, std::exception_ptr failure, const QString& kind,
                  const QString& opening, const OpenCollection::Written& written, bool retry) {
  // A collection no longer open has no say in what the screens show.
  if (&collection != open_.get() || collection.retired()) return;
  // A success clears the unwritten reason, stops any pending retry and resets the back-off to its
  // first delay.
  if (!failure) {
    open_->written = written;
    open_->unwritten.reset();
    saveRetry_.stop();
    saveRetryMs_ = firstRetryMs;
    assign(saveError_, std::optional<QString>(), &Store::saveErrorChanged);
    return;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    const QString reason = describe(error);
    // On a retry, an unchanged reason is not recorded again, so a lasting failure is logged once
    // rather than on every timer tick. A first failure or a new reason is always recorded.
    if (!retry || open_->unwritten != reason) record(kind, reason, true);
    open_->unwritten = reason;
    assign(saveError_, std::optional<QString>(opening + continuing(reason)), &Store::saveErrorChanged);
  }
  // The timer is started only if it is idle, so failures during a wait do not push the retry back.
  // Each start doubles the next delay up to longestRetryMs: firstRetryMs, then twice that, and so
  // on.
  if (!saveRetry_.isActive()) {
    saveRetry_.start(saveRetryMs_);
    saveRetryMs_ = std::min(2 * saveRetryMs_, longestRetryMs);
  }
}

void Store::saveAgain() {
  // Does nothing when no change is pending. Otherwise it rewrites whichever file the open
  // collection uses and passes retry, so a repeated reason is not logged twice.
  if (!open_->unwritten) return;
  if (open_->isLocal()) {
    writeLocal(true);
  } else {
    writeCache(true);
  }
}

std::optional<Store::Unsaved> Store::unsaved() const {
  const OpenCollection& collection = *open_;
  if (!collection.unwritten || !collection.engine) return std::nullopt;
  Unsaved unsaved;
  unsaved.reason = *collection.unwritten;
  if (collection.isLocal()) {
    // Clamped at zero so the count cannot go negative: for example, 10 reviews against 12 written
    // gives 0, not -2. otherChanges is set when more changes than new answers happened since the
    // last write; for example, 3 changes with 2 new answers means an edit is unsaved.
    const qsizetype answers = std::max<qsizetype>(0, collection.local.reviews.size() - collection.written.answers);
    unsaved.answers = static_cast<int>(answers);
    unsaved.otherChanges = collection.changes - collection.written.changes > static_cast<quint64>(answers);
  } else {
    unsaved.signedIn = true;
    QSet<CompactId> kept;
    // Signed in, answers are matched by id: each pending answer missing from the last written
    // pending list counts as unsaved.
    for (const Server::Review& review : collection.written.pending) kept.insert(review.id);
    for (const Server::Review& review : collection.sync.pending) unsaved.answers += kept.contains(review.id) ? 0 : 1;
  }
  if (unsaved.answers == 0 && !unsaved.otherChanges) return std::nullopt;
  return unsaved;
}

std::optional<Store::Unsaved> Store::lastTry() {
  // The first flush lets queued writes finish and report, then one retry is made. The second flush
  // makes unsaved() reflect that last attempt.
  writer_.flush();
  saveAgain();
  writer_.flush();
  return unsaved();
}

void Store::quitting() {
  // Quitting only records what is still unwritten; it makes no further attempt beyond lastTry.
  const auto lost = lastTry();
  if (lost) {
    record(QStringLiteral("quit.unsaved"),
           QStringLiteral("%1 answers%2 not written: ").arg(lost->answers).arg(QLatin1String(lost->otherChanges ? " and edits" : "")) +
               lost->reason,
           true);
  }
}

void Store::flushSaves() { writer_.flush(); }

}  // namespace tessalo
