// Putting a collection in place: the collection file of a signed-out computer, the signed-in
// collection fetched from the web service (or its copy on disk when the service cannot be
// reached), and a fresh fetch after the service changed it. Each builds a new `OpenCollection`
// and installs it whole.
#include "Store.h"

#include "foundation/ErrorText.h"

#include <QPointer>

namespace tessalo {

// Flushes pending writes before reading the file, then opens it. An unreadable file is reported,
// and saves are blocked when no copy could be kept aside, so the damaged file is not written over.
void Store::openLocal() {
  writer_.flush();
  assign(mode_, Mode::local, &Store::modeChanged);
  auto [collection, opened] = LocalCollection::open(services_.storage, services_.nowMs());
  if (opened.outcome == LocalCollection::Opened::Outcome::unreadable) {
    record(QStringLiteral("collection.unreadable"),
           opened.reason + QStringLiteral("; kept at ") +
               (opened.keptAt ? *opened.keptAt : QStringLiteral("nowhere, saves blocked")),
           true);
    savesBlocked_ = !opened.keptAt.has_value();
    showUnreadable(QStringLiteral("collection file"), opened.reason, opened.keptAt,
                   LocalCollection::fileURL(services_.storage));
  }
  std::shared_ptr<OpenCollection> open;
  // If building fails, nothing is installed: the phase turns failed with the error, and the
  // previous collection stays in place.
  try {
    open = OpenCollection::ofLocal(std::move(collection), services_.storage);
  } catch (const std::exception& error) {
    record(QStringLiteral("collection.failed"), describe(error), true);
    setPhase(Phase::failed, describe(error));
    writeSnapshot();
    return;
  }
  install(std::move(open));
  // A hand-over result from an earlier sign-in is cleared; the signal fires only if one was set.
  if (uploaded_) {
    uploaded_.reset();
    emit uploadedChanged();
  }
  // The offline, clock-ahead and expired-session notices belong to signed-in mode, so all three
  // are cleared.
  assign(offline_, std::optional<QString>(), &Store::offlineChanged);
  assign(clockAhead_, false, &Store::clockAheadChanged);
  assign(sessionExpired_, false, &Store::sessionExpiredChanged);
  setPhase(Phase::ready);
  record(QStringLiteral("collection.opened"),
         QStringLiteral("this device only: %1 decks, %2 cards, %3 answers")
             .arg(open_->local.decks.size())
             .arg(open_->local.cards.size())
             .arg(reviewCount_));
  writeSnapshot();
}

// Flushes pending writes, then reads this device's signed-in copy. When given, inPlace becomes
// true only if the copy is unreadable and could not be moved aside; callers then never save over
// it or remove it. An unreadable copy is reported to the user and yields nullopt.
std::optional<PairedCache> Store::readCache(const QString& deviceID, bool* inPlace) {
  writer_.flush();
  auto read = PairedCache::read(deviceID, services_.storage, services_.nowMs());
  if (inPlace) *inPlace = read.unreadable && !read.keptAt;
  if (!read.unreadable) return std::move(read.cache);
  showUnreadable(QStringLiteral("signed-in copy"), read.reason, read.keptAt,
                 PairedCache::fileURL(deviceID, services_.storage).value_or(QString()));
  return std::nullopt;
}

// Publishes where a copy was kept and sets the problem sentence. The sentence points at the kept
// copy when there is one, and otherwise at the original path, which is left alone.
void Store::showUnreadable(const QString& what, const QString& reason, const std::optional<QString>& keptAt,
                           const QString& path) {
  assign(keptCopy_, keptAt, &Store::keptCopyChanged);
  const QString opening = QStringLiteral("Your ") + what + QStringLiteral(" could not be read (") + causeOf(reason);
  // Paths read as elsewhere in the window, the home folder as "~".
  const QString problem =
      keptAt ? opening + QStringLiteral("). A copy was kept at ") + homeAbbreviated(*keptAt) +
                   QStringLiteral(", and nothing was written over it.")
             : opening + QStringLiteral(") or moved aside, so Tessalo will not write over it. It is at ") +
                   homeAbbreviated(path) + QStringLiteral(".");
  assign(loadProblem_, std::optional<QString>(problem), &Store::loadProblemChanged);
}

// Installs a signed-in collection built from a cache, then writes the cache back. savesBlocked
// carries over from an unreadable copy that could not be moved. If building throws, nothing is
// installed.
void Store::openPaired(const PairedCache& cache, const QString& deviceID, bool savesBlocked) {
  auto open = OpenCollection::ofPaired(cache, deviceID, services_.storage);
  open->cacheSavesBlocked = savesBlocked;
  install(std::move(open));
  setPhase(Phase::ready);
  persistCache();
}

// Without credentials, this opens the local collection. Otherwise it fetches the server's
// collection, carries over the cached events, queue, cursor and sync time, then syncs. If the
// fetch fails, it studies from the cached copy with an offline notice, or fails the phase when
// there is no copy.
QCoro::Task<void> Store::load() {
  const auto stored = credentials();
  if (!stored) {
    openLocal();
    co_return;
  }
  // The fetch is bound to the collection open now. A Superseded from it ends the load with only a
  // record, installing nothing.
  const std::shared_ptr<const OpenCollection> startedWith = open_;
  assign(mode_, Mode::paired, &Store::modeChanged);
  setPhase(Phase::loading);
  assign(sessionExpired_, false, &Store::sessionExpiredChanged);
  server_.use(stored);
  bool blocked = false;
  // blocked flags an unreadable copy that could not be moved aside. Both the success and fallback
  // paths pass it on, so that copy is never written over.
  const auto oldCache = readCache(stored->deviceID, &blocked);

  std::exception_ptr failed;
  try {
    auto fetching = bound(startedWith, server_.collection());
    Server::Collection collection = co_await fetching;
    PairedCache fresh;
    fresh.collection = std::move(collection);
    if (oldCache) {
      fresh.events = oldCache->events;
      fresh.pending = oldCache->pending;
      fresh.cursor = oldCache->cursor;
      fresh.lastSyncedAt = oldCache->lastSyncedAt;
    }
    // Answers recorded while the fetch ran exist only in the open collection. They join the queue
    // so the replacement keeps them.
    appendMissing(fresh.pending, startedWith->sync.pending);
    openPaired(fresh, stored->deviceID, blocked);
    // The server was reached, so the offline and clock-ahead notices go.
    assign(offline_, std::optional<QString>(), &Store::offlineChanged);
    assign(clockAhead_, false, &Store::clockAheadChanged);
    record(QStringLiteral("load.fetched"), QStringLiteral("%1 decks, %2 cards from %3")
                                               .arg(fresh.collection.decks.size())
                                               .arg(fresh.collection.cards.size())
                                               .arg(hostOf(credentials(), QStringLiteral("?"))));
  } catch (const Superseded&) {
    recordSuperseded(*startedWith, QStringLiteral("load"));
    co_return;
  } catch (...) {
    failed = std::current_exception();
  }
  // Sync runs outside the try, so its errors are never taken for a failed fetch.
  if (!failed) {
    const std::shared_ptr<const OpenCollection> opened = open_;
    co_await sync();
    // A collection retired during the sync gets no picture prefetch.
    if (opened->retired()) co_return;
    // Pictures are fetched ahead of study; nothing waits for them.
    prefetchPictures();
    co_return;
  }

  try {
    // Rethrowing recovers the exception's type for the notices; only std::exception failures are
    // handled below.
    std::rethrow_exception(failed);
  } catch (const std::exception& error) {
    record(QStringLiteral("load.failed"),
           plainDescription(error) + QStringLiteral("; ") +
               (oldCache ? QStringLiteral("studying from the copy on disk")
                         : QStringLiteral("nothing on disk to study from")),
           true);
    if (isNotPaired(error)) assign(sessionExpired_, true, &Store::sessionExpiredChanged);
    bool opened = false;
    if (oldCache) {
      // Answers recorded while the fetch was under way are in the open collection only: keep them.
      PairedCache fallback = *oldCache;
      appendMissing(fallback.pending, startedWith->sync.pending);
      try {
        // A cache that will not open counts as none, which leads to the failed phase.
        openPaired(fallback, stored->deviceID, blocked);
        opened = true;
      } catch (const std::exception&) {
      }
    }
    if (opened) {
      // With the cached copy open, the store stays usable, and the notice explains that the server
      // was out of reach.
      assign(offline_, std::optional<QString>(notice(error)), &Store::offlineChanged);
      assign(clockAhead_, false, &Store::clockAheadChanged);
    } else {
      setPhase(Phase::failed, describe(error));
    }
    writeSnapshot();
  }
}

// Refetches for an open signed-in collection that has a cache. Unlike load, a failed fetch or open
// keeps the current collection and only records the failure, and sync still runs afterwards. A
// Superseded fetch ends without syncing.
QCoro::Task<void> Store::reloadCollection() {
  if (mode_ != Mode::paired || !open_->isPaired() || !open_->cache) co_return;
  const std::shared_ptr<const OpenCollection> startedWith = open_;
  try {
    auto fetching = bound(startedWith, server_.collection());
    Server::Collection collection = co_await fetching;
    PairedCache fresh;
    fresh.collection = std::move(collection);
    fresh.events = startedWith->cache->events;
    // The queue, cursor and sync time come from the open collection rather than the file, so
    // answers not yet on disk carry over.
    fresh.pending = startedWith->sync.pending;
    fresh.cursor = startedWith->sync.cursor;
    fresh.lastSyncedAt = startedWith->sync.lastSyncedAt;
    try {
      openPaired(fresh, startedWith->deviceID, startedWith->cacheSavesBlocked);
    } catch (const std::exception& error) {
      record(QStringLiteral("reload.failed"), describe(error), true);
    }
  } catch (const Superseded&) {
    recordSuperseded(*startedWith, QStringLiteral("reload"));
    co_return;
  } catch (const std::exception& error) {
    record(QStringLiteral("reload.failed"), describe(error), true);
  }
  co_await sync();
}

}  // namespace tessalo
