// CardStates: each card's derived state (Scheduler::derive_from), remembered between calls so
// that a read costs a lookup rather than a replay. Replaying stays the definition: a card that an
// append, a merge or a new seed touched is replayed again when next read, and when many are
// waiting at once (a collection just opened) they are replayed together across a work pool.
// States do not depend on the time of day, so a new study day needs nothing replayed; a new
// configuration is a new scheduler and so a new CardStates. Not synchronised: its owner holds
// it behind the same lock as the log and seeds it reads, which must outlive it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "log.h"
#include "queue.h"
#include "schedule.h"
#include "uuid_index.h"
#include "work_pool.h"

namespace tessalo::core {

class CardStates {
 public:
  // From this many waiting cards on, they are replayed on the work pool.
  static constexpr std::size_t parallel_from = 512;

  CardStates() = default;
  CardStates(const CardStates&) = delete;
  CardStates& operator=(const CardStates&) = delete;

  // The card's events or seed changed.
  void touch(const Uuid& card);
  // The cards of these events gained events. A batch about as large as what is kept marks every
  // card at once, which costs less than marking each (a collection being opened).
  void touch(std::span<const ReviewEvent> events);
  // The card's state as a fresh replay would give it.
  const CardState& get(const Scheduler& scheduler, const ReviewLog& log, const CardSeeds& seeds,
                       const Uuid& card);
  // Replays every card waiting to be, across the work pool when there are many.
  void refresh(const Scheduler& scheduler, const ReviewLog& log, const CardSeeds& seeds);

  // The engine's work pool, made at first use; one thread per core.
  WorkPool& pool();

 private:
  // The card's number, with room kept for its state.
  std::uint32_t number_of(const Uuid& card);
  // Marks the card stale; true when it was current (or new).
  void mark(std::uint32_t number);

  // Each card ever asked about or touched has a number; its state is kept under that number and
  // is current when `current_` says so.
  UuidIndex cards_;
  std::vector<CardState> states_;
  std::vector<bool> current_;
  std::vector<std::uint32_t> waiting_;  // touched since last replayed; may repeat or be current
  bool all_waiting_ = false;            // every card of the log and seeds is waiting
  std::unique_ptr<WorkPool> pool_;    // made at the first large refresh
};

}  // namespace tessalo::core
