/*
 * Steps one run of sync rounds. `start` notes the queue size and the cursor. `nextBatch` picks the
 * waiting answers not held in the run. After each reply, `apply` merges it, trims the queue,
 * advances the cursor and decides whether another round follows, up to 400 rounds.
 */
#include "SignedInSync.h"

#include "OpenCollection.h"

#include <algorithm>

namespace tessalo {

void appendMissing(Server::Reviews& into, const Server::Reviews& answers) {
  for (const auto& answer : answers) {
    // A linear search per answer, comparing whole answers, so one that differs in any field is
    // appended again.
    if (std::find(into.begin(), into.end(), answer) == into.end()) into.append(answer);
  }
}

SignedInSync::Run SignedInSync::start() const {
  Run run;
  run.pendingAtStart = pending.size();
  run.cursorAtStart = cursor;
  return run;
}

QList<Server::Review> SignedInSync::nextBatch(const Run& run) const {
  QList<Server::Review> batch;
  for (const auto& answer : pending) {
    // Held answers are skipped without counting, so a batch can still reach the limit from later
    // answers.
    if (batch.size() == batchLimit) break;
    if (!run.held.contains(answer.id)) batch.append(answer);
  }
  return batch;
}

bool SignedInSync::apply(Run& run, const QList<Server::Review>& batch, const Server::SyncResponse& reply,
                         Engine& engine, PairedCache* cache) {
  mergeInto(engine, reply.events);
  const QList<QString> heldList = reply.held.value_or(QList<QString>());
  const QSet<CompactId> heldNow(heldList.begin(), heldList.end());
  QSet<CompactId> taken;
  QList<Server::Review> sentAndTaken;
  for (const auto& answer : batch) {
    // Held answers stay in `pending` and join `run.held`, so later batches of this run leave them
    // out.
    if (heldNow.contains(answer.id)) continue;
    taken.insert(answer.id);
    sentAndTaken.append(answer);
  }
  if (cache) {
    cache->absorb(reply.events);
    // Answers that left the queue stay in this device's log, also those the service refused,
    // so they are still here after the next launch.
    cache->absorb(sentAndTaken);
  }
  run.received += reply.events.size();
  run.held.unite(heldNow);
  run.refused += reply.rejected.value_or(0);
  // Drops every waiting answer whose id was taken, not only the instance that was sent.
  pending.removeIf([&](const Server::Review& answer) { return taken.contains(answer.id); });
  cursor = reply.next_since_ms;
  ++run.rounds;
  const bool sendable = std::any_of(pending.begin(), pending.end(),
                                    [&](const Server::Review& answer) { return !run.held.contains(answer.id); });
  // With 2500 waiting, none held and `more` false, round one sends 2000 and returns true for the
  // 500 left. Round two sends them and returns false.
  return (reply.more || sendable) && run.rounds < roundLimit;
}

}  // namespace tessalo
