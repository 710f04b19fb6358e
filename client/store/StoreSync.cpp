// Signed-in sync: rounds of answers to the web service and other devices' answers back, until the
// service says nothing more follows. The run belongs to the collection it started with and stops
// when that collection closes (a sign-out, a new load) while a round is in flight.
#include "Store.h"

#include "service/HttpStatus.h"

#include <functional>

namespace tessalo {
namespace {

// The end of a run that was not stopped: the flags drop and the snapshot is written.
struct SyncEnd {
  // Holding the collection keeps it alive until the coroutine ends, even after the store has moved
  // on to another one.
  std::shared_ptr<const OpenCollection> collection;
  std::function<void()> finish;
  ~SyncEnd() {
    // Runs on every exit after `end` is made, including the early returns on failure or
    // `Superseded`; once the collection is retired, the store's flags and snapshot are left alone.
    if (!collection->retired()) finish();
  }
};

}  // namespace

QCoro::Task<void> Store::sync() {
  const std::shared_ptr<OpenCollection> collection = open_;
  // Returns without raising `syncing_` if a run is already going, so no two runs overlap, or if
  // there is no engine, no pairing, or no credentials.
  if (!collection->engine || syncing_ || mode_ != Mode::paired || !collection->isPaired() || !credentials()) co_return;
  SignedInSync& state = collection->sync;
  assign(syncing_, true, &Store::syncingChanged);
  record(QStringLiteral("sync.start"),
         QStringLiteral("%1 answers to send, cursor %2").arg(state.pending.size()).arg(state.cursor));
  // A cursor of 0 means the whole history is coming, so the received events are counted for the
  // screens.
  if (state.cursor == 0) assign(bringingHistory_, std::optional<int>(0), &Store::bringingHistoryChanged);
  // Made only after `syncing_` is set, so each later exit drops it.
  const SyncEnd end{collection, [this] {
                      assign(syncing_, false, &Store::syncingChanged);
                      assign(bringingHistory_, std::optional<int>(), &Store::bringingHistoryChanged);
                      writeSnapshot();
                    }};

  SignedInSync::Run run = state.start();
  try {
    bool more = true;
    while (more) {
      const QList<Server::Review> batch = state.nextBatch(run);
      // Bound to this collection: a round whose collection closes meanwhile ends in `Superseded`,
      // caught below.
      auto round = bound(collection, server_.sync(batch, state.cursor));
      const Server::SyncResponse reply = co_await round;
      // Returns whether the service has more to send; the cache pointer is null when there is
      // none.
      more = state.apply(run, batch, reply, *collection->engine, collection->cache ? &*collection->cache : nullptr);
      publishPending();
      if (bringingHistory_) {
        assign(bringingHistory_, std::optional<int>(*bringingHistory_ + static_cast<int>(reply.events.size())),
               &Store::bringingHistoryChanged);
      }
      assign(reviewCount_, collection->engine->count(), &Store::reviewCountChanged);
      changed(OpenCollection::Change::schedule);
      // Saved after every round, so rounds already applied stay saved even if a later round fails.
      persistCache();
    }
  } catch (const Superseded&) {
    recordSuperseded(*collection, QStringLiteral("sync"));
    co_return;
  } catch (const std::exception& error) {
    record(QStringLiteral("sync.failed"),
           plainDescription(error) + QStringLiteral("; sent %1, received %2, %3 still queued")
                                         .arg(run.sent(state))
                                         .arg(run.received)
                                         .arg(state.pending.size()),
           true);
    if (const auto* failure = dynamic_cast<const Server::Failure*>(&error)) {
      switch (failure->kind()) {
        case Server::Failure::Kind::notPaired:
          assign(sessionExpired_, true, &Store::sessionExpiredChanged);
          assign(offline_, std::optional<QString>(notice(error)), &Store::offlineChanged);
          assign(clockAhead_, false, &Store::clockAheadChanged);
          break;
        case Server::Failure::Kind::refused:
          assign(offline_, std::optional<QString>(failure->description()), &Store::offlineChanged);
          assign(clockAhead_, false, &Store::clockAheadChanged);
          break;
        case Server::Failure::Kind::server:
          ++serverFailures_;
          // Counts failures since the last run that finished; the notice appears on the third and
          // is cleared by the reset at the end of a successful run.
          if (serverFailures_ >= 3) {
            assign(offline_,
                   std::optional<QString>(QStringLiteral("Syncing is failing (the server answered %1). Your answers "
                                                         "are safe on this device and go up when it recovers.")
                                              .arg(httpStatusText(failure->status()))),
                   &Store::offlineChanged);
            assign(clockAhead_, false, &Store::clockAheadChanged);
          }
          break;
        default:
          break;
      }
    }
    publishPending();
    co_return;
  }

  // Reached only when the service said nothing more follows.
  state.lastSyncedAt = now();
  assign(lastSyncedAt_, state.lastSyncedAt, &Store::lastSyncedAtChanged);
  assign(offline_, syncNotice(run.held.size(), run.refused), &Store::offlineChanged);
  // True when any answer was held back for the clock.
  assign(clockAhead_, !run.held.isEmpty(), &Store::clockAheadChanged);
  if (run.refused > 0) {
    record(QStringLiteral("sync.refused"),
           QStringLiteral("the server refused %1 answers as malformed").arg(run.refused), true);
  }
  record(QStringLiteral("sync.done"),
         QStringLiteral("sent %1, received %2, %3 rounds, %4 held for the clock, %5 still queued, cursor %6 to %7")
             .arg(run.sent(state))
             .arg(run.received)
             .arg(run.rounds)
             .arg(run.held.size())
             .arg(state.pending.size())
             .arg(run.cursorAtStart)
             .arg(state.cursor));
  assign(sessionExpired_, false, &Store::sessionExpiredChanged);
  serverFailures_ = 0;
  persistCache();
}

}  // namespace tessalo
