#include "card_states.h"

#include <algorithm>
#include <vector>

namespace tessalo::core {

void CardStates::touch(const Uuid& card) {
  states_.erase(card);
  waiting_.insert(card);
}

void CardStates::touch(std::span<const ReviewEvent> events) {
  if (events.size() < std::max(parallel_from, states_.size())) {
    for (const ReviewEvent& event : events) touch(event.card);
    return;
  }
  states_.clear();
  waiting_.clear();
  all_waiting_ = true;
}

const CardState& CardStates::get(const Scheduler& scheduler, const ReviewLog& log,
                                 const CardSeeds& seeds, const Uuid& card) {
  if (all_waiting_ || waiting_.size() >= parallel_from) refresh(scheduler, log, seeds);
  if (auto found = states_.find(card); found != states_.end()) return found->second;
  waiting_.erase(card);
  return states_.emplace(card, scheduler.derive_from(card, log, seed_of(seeds, card))).first->second;
}

void CardStates::refresh(const Scheduler& scheduler, const ReviewLog& log, const CardSeeds& seeds) {
  if (all_waiting_) {
    for (const Uuid& card : log.card_ids()) waiting_.insert(card);
    for (const auto& [card, seed] : seeds) waiting_.insert(card);
    all_waiting_ = false;
  }
  if (waiting_.empty()) return;
  const std::vector<Uuid> cards(waiting_.begin(), waiting_.end());
  if (cards.size() < parallel_from) {
    for (const Uuid& card : cards) {
      states_.insert_or_assign(card, scheduler.derive_from(card, log, seed_of(seeds, card)));
    }
    waiting_.clear();
    return;
  }
  // A few tasks per thread evens out cards with long and short histories.
  const std::size_t tasks = std::min(cards.size(), 4 * pool().threads());
  const std::size_t per_task = (cards.size() + tasks - 1) / tasks;
  auto replayed = pool_->run<std::vector<CardState>>(
      tasks, [&](std::size_t task, std::size_t) {
        std::vector<CardState> states;
        const std::size_t first = task * per_task;
        const std::size_t last = std::min(cards.size(), first + per_task);
        states.reserve(last > first ? last - first : 0);
        for (std::size_t i = first; i < last; ++i) {
          states.push_back(scheduler.derive_from(cards[i], log, seed_of(seeds, cards[i])));
        }
        return states;
      });
  // A task repeated after run() returned may still read the log; it must not change under it.
  pool_->settle();
  states_.reserve(states_.size() + cards.size());
  for (std::vector<CardState>& part : replayed) {
    for (CardState& state : part) states_.insert_or_assign(state.card, std::move(state));
  }
  waiting_.clear();
}

WorkPool& CardStates::pool() {
  if (!pool_) pool_ = std::make_unique<WorkPool>(0);
  return *pool_;
}

}  // namespace tessalo::core
