/*
 * Keeps each card's replayed state under a dense number from the UuidIndex, with parallel vectors
 * for the state, a current flag and a queue of numbers waiting for replay. touch marks cards
 * stale. A large enough batch instead drops everything and sets all_waiting_, so the next get or
 * refresh renumbers every card of the log and seeds. get replays only its own card unless a
 * refresh is due. refresh replays the queue once per card, either serially or across the work
 * pool, which is created on first use.
 */
#include "card_states.h"

#include <algorithm>
#include <vector>

namespace tessalo::core {

std::uint32_t CardStates::number_of(const Uuid& card) {
  // A new number comes with a default state that is not current and is queued at once, so states_,
  // current_ and cards_ always grow together.
  const auto [number, added] = cards_.insert(card);
  if (added) {
    states_.emplace_back();
    current_.push_back(false);
    waiting_.push_back(number);
  }
  return number;
}

void CardStates::mark(std::uint32_t number) {
  // Only a current card is queued. Marking a stale card again adds nothing, and new cards were
  // already queued by number_of.
  if (!current_[number]) return;
  current_[number] = false;
  waiting_.push_back(number);
}

void CardStates::touch(const Uuid& card) {
  // While every card is waiting, marking single cards is pointless: refresh renumbers them all
  // anyway.
  if (all_waiting_) return;
  mark(number_of(card));
}

void CardStates::touch(std::span<const ReviewEvent> events) {
  if (all_waiting_) return;
  // With 10,000 cards kept, a batch of 600 events marks cards one by one, while a batch of 10,000
  // clears everything. With nothing kept yet, 512 events is the threshold.
  if (events.size() < std::max(parallel_from, states_.size())) {
    for (const ReviewEvent& event : events) touch(event.card);
    return;
  }
  // Kept states are discarded and the numbers are reassigned by the next refresh, so any number
  // taken before this point is no longer valid.
  cards_.clear();
  states_.clear();
  current_.clear();
  waiting_.clear();
  all_waiting_ = true;
}

const CardState& CardStates::get(const Scheduler& scheduler, const ReviewLog& log,
                                 const CardSeeds& seeds, const Uuid& card) {
  // Refreshes first when nothing is numbered (all waiting) or when enough cards wait for the pool
  // to pay off. Otherwise only this card is replayed below, and the others stay queued.
  if (all_waiting_ || waiting_.size() >= parallel_from) refresh(scheduler, log, seeds);
  const std::uint32_t number = number_of(card);
  // A card replayed here also stays in waiting_. refresh later skips it because it is now current.
  if (!current_[number]) {
    states_[number] = scheduler.derive_from(card, log, seed_of(seeds, card));
    current_[number] = true;
  }
  return states_[number];
}

void CardStates::refresh(const Scheduler& scheduler, const ReviewLog& log, const CardSeeds& seeds) {
  // Numbers every card of the log and every seeded card. number_of puts each one into waiting_.
  if (all_waiting_) {
    all_waiting_ = false;
    cards_.reserve(log.card_count() + seeds.size());
    for (const Uuid& card : log.cards()) number_of(card);
    for (const auto& [card, seed] : seeds) number_of(card);
  }
  if (waiting_.empty()) return;
  // Each stale card once; marking it current here is what leaves out its repeats.
  std::vector<std::uint32_t> stale;
  stale.reserve(waiting_.size());
  for (std::uint32_t number : waiting_) {
    if (current_[number]) continue;
    current_[number] = true;
    stale.push_back(number);
  }
  waiting_.clear();
  const std::span<const Uuid> ids = cards_.ids();
  if (stale.size() < parallel_from) {
    for (std::uint32_t number : stale) {
      states_[number] = scheduler.derive_from(ids[number], log, seed_of(seeds, ids[number]));
    }
    return;
  }
  // A few tasks per thread evens out cards with long and short histories.
  const std::size_t tasks = std::min(stale.size(), 4 * pool().threads());
  const std::size_t per_task = (stale.size() + tasks - 1) / tasks;
  auto replayed = pool_->run<std::vector<CardState>>(
      tasks, [&](std::size_t task, std::size_t) {
        std::vector<CardState> states;
        const std::size_t first = task * per_task;
        const std::size_t last = std::min(stale.size(), first + per_task);
        // Rounding per_task up can leave trailing tasks empty: 10 cards over 8 tasks of 2 start
        // tasks 5 to 7 at or past 10, hence the guard.
        states.reserve(last > first ? last - first : 0);
        for (std::size_t i = first; i < last; ++i) {
          const Uuid& card = ids[stale[i]];
          states.push_back(scheduler.derive_from(card, log, seed_of(seeds, card)));
        }
        return states;
      });
  // A task repeated after run() returned may still read the log; it must not change under it.
  pool_->settle();
  // Walks stale in step with the parts in task order, so each replayed state lands back under its
  // own card number.
  std::size_t at = 0;
  for (std::vector<CardState>& part : replayed) {
    for (CardState& state : part) states_[stale[at++]] = std::move(state);
  }
}

WorkPool& CardStates::pool() {
  // refresh calls this before it touches pool_ directly, so pool_ is always set by then.
  if (!pool_) pool_ = std::make_unique<WorkPool>(0);
  return *pool_;
}

}  // namespace tessalo::core
