// A signed-in collection's side of syncing: the answers given here and not yet accepted by the
// web service, the sync cursor and the time of the last finished sync, and the steps of one run
// of rounds (which answers go next, what a reply changes, whether another round follows). Plain
// data and synchronous steps; the store awaits the service between them. Main thread.
#pragma once

#include "PairedCache.h"
#include "service/Server.h"

#include <tessalo/engine.h>

#include <QDateTime>
#include <QList>
#include <QSet>

#include <optional>

namespace tessalo {

struct SignedInSync {
  static constexpr int roundLimit = 400;
  static constexpr qsizetype batchLimit = 2000;

  Server::Reviews pending;  // oldest first
  qint64 cursor = 0;
  std::optional<QDateTime> lastSyncedAt;

  // One run of rounds, from its start until the service says nothing more follows.
  struct Run {
    QSet<CompactId> held;  // held for the clock in this run: not sent again until the next run
    qsizetype pendingAtStart = 0;
    qint64 cursorAtStart = 0;
    qint64 received = 0;
    qint64 refused = 0;
    int rounds = 0;

    qsizetype sent(const SignedInSync& sync) const { return pendingAtStart - sync.pending.size(); }
  };
  Run start() const;
  // The answers of the next round: waiting ones not held in this run, at most `batchLimit`.
  QList<Server::Review> nextBatch(const Run& run) const;
  // Applies a round's reply: merges the received answers into the engine and the copy, keeps the
  // sent answers the service took in the copy's log (refused ones too, so they stay here), drops
  // them from `pending` and advances the cursor. True when another round should follow.
  bool apply(Run& run, const QList<Server::Review>& batch, const Server::SyncResponse& reply, Engine& engine,
             PairedCache* cache);
};

// Appends the answers not already there (all six fields compared), keeping their order.
void appendMissing(Server::Reviews& into, const Server::Reviews& answers);

}  // namespace tessalo
