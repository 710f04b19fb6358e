/*
 * Builds study queues. Each card's state comes from a StateOf callback, which by default replays
 * the log from the card's seed. Cards are split into due ones and never-answered ones, and new
 * cards join in the caller's order up to the day's allowance, less the cards first answered today.
 * The whole list is then ordered by session::arrange for the study day. queue_groups does this per
 * group, then mixes each tier's results into one arrangement, tiers ascending. Nothing is kept
 * between calls.
 */
#include "queue.h"

#include "uuid_index.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace tessalo::core {
namespace {

struct Queued {
  SessionCard card;
  CardState state;
};


// A card of the caller's own history (not seeded) whose very first answer falls on `today`.
bool introduced_on(const Scheduler& scheduler, const ReviewLog& log, const CardState& state,
                   std::int64_t today) {
  if (state.from_seed) return false;
  // The first answer comes no later than the last one the state took in, so most cards are
  // settled without looking at their events.
  if (state.last_review_ms && scheduler.config().day_index(*state.last_review_ms) < today) return false;
  auto events = log.for_card(state.card);
  // The log keeps a card's events in time order, so the first is the earliest.
  return !events.empty() && scheduler.config().day_index(events.front()->at_ms) == today;
}

// The queued cards with their groups, arranged, each card once.
std::vector<Queued> queue_entries(const Scheduler& scheduler, const ReviewLog& log,
                                  const StateOf& state_of, std::span<const SessionCard> cards,
                                  std::int64_t today, std::optional<std::uint32_t> new_limit) {
  std::vector<Queued> due;
  std::vector<Queued> fresh;
  std::uint64_t introduced = 0;
  // A repeated card would otherwise count twice against the allowance.
  UuidIndex seen;
  seen.reserve(cards.size());
  for (const SessionCard& card : cards) {
    if (!seen.insert(card.card).second) continue;
    CardState state = state_of(card.card);
    // With no answers counted, the card is new and waits on the allowance instead of joining the
    // due list.
    if (state.reviews == 0) {
      fresh.push_back({card, std::move(state)});
      continue;
    }
    if (introduced_on(scheduler, log, state, today)) ++introduced;
    // A card that has answers but no due day is queued as due, along with those due today or
    // earlier.
    if (!state.due_day || *state.due_day <= today) due.push_back({card, std::move(state)});
  }

  // Example: 30 new cards, a limit of 20 and 5 cards first answered today give left = 15 and an
  // allowance of 15. With 25 already introduced, left is 0 rather than wrapping below zero.
  std::uint64_t allowance = fresh.size();
  if (new_limit) {
    std::uint64_t left = *new_limit > introduced ? *new_limit - introduced : 0;
    allowance = std::min(allowance, left);
  }
  // Only the first `allowance` new cards are taken, in the order given, and they follow the due
  // cards.
  due.insert(due.end(), std::make_move_iterator(fresh.begin()),
             std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(allowance)));

  std::vector<SessionCard> chosen;
  chosen.reserve(due.size());
  // The cards are distinct, so each one's number is its place in `due`.
  UuidIndex position;
  position.reserve(due.size());
  for (const Queued& entry : due) {
    chosen.push_back(entry.card);
    position.insert(entry.card.card);
  }
  std::vector<Queued> arranged;
  arranged.reserve(due.size());
  // arrange is handed cards alone, so each card it returns is looked up by its index in `due` to
  // carry its state across.
  for (const SessionCard& card : session::arrange(chosen, today, 1)) {
    arranged.push_back(std::move(due[position.find(card.card)]));
  }
  return arranged;
}

// Drops the session cards and keeps each state in arranged order.
std::vector<CardState> states_of(std::vector<Queued>&& entries) {
  std::vector<CardState> states;
  states.reserve(entries.size());
  for (Queued& entry : entries) states.push_back(std::move(entry.state));
  return states;
}

// Each card replayed afresh.
StateOf replayed(const Scheduler& scheduler, const ReviewLog& log, const CardSeeds& seeds) {
  // The callback holds addresses, so it is valid only while the scheduler, log and seeds live;
  // both callers use it within the same call.
  return [scheduler = &scheduler, log = &log, seeds = &seeds](const Uuid& card) {
    return scheduler->derive_from(card, *log, seed_of(*seeds, card));
  };
}

}  // namespace

std::optional<CardSeed> seed_of(const CardSeeds& seeds, const Uuid& card) {
  auto found = seeds.find(card);
  if (found == seeds.end()) return std::nullopt;
  // A copy of the card's seed, or nothing when the card has none.
  return found->second;
}

std::vector<CardState> queue_cards(const Scheduler& scheduler, const ReviewLog& log,
                                   const CardSeeds& seeds, std::span<const SessionCard> cards,
                                   std::int64_t now_ms, std::optional<std::uint32_t> new_limit) {
  return queue_cards(scheduler, log, replayed(scheduler, log, seeds), cards, now_ms, new_limit);
}

std::vector<CardState> queue_cards(const Scheduler& scheduler, const ReviewLog& log,
                                   const StateOf& state_of, std::span<const SessionCard> cards,
                                   std::int64_t now_ms, std::optional<std::uint32_t> new_limit) {
  // One day index serves the whole call, so every card is judged against the same study day.
  std::int64_t today = scheduler.config().day_index(now_ms);
  return states_of(queue_entries(scheduler, log, state_of, cards, today, new_limit));
}

std::vector<CardState> queue_groups(const Scheduler& scheduler, const ReviewLog& log,
                                    const CardSeeds& seeds, std::span<const StudyGroup> groups,
                                    std::int64_t now_ms) {
  return queue_groups(scheduler, log, replayed(scheduler, log, seeds), groups, now_ms);
}

std::vector<CardState> queue_groups(const Scheduler& scheduler, const ReviewLog& log,
                                    const StateOf& state_of, std::span<const StudyGroup> groups,
                                    std::int64_t now_ms) {
  std::int64_t today = scheduler.config().day_index(now_ms);
  // std::map visits tiers in ascending order, and groups within a tier keep the order given.
  std::map<std::uint32_t, std::vector<const StudyGroup*>> tiers;
  for (const StudyGroup& group : groups) tiers[group.tier].push_back(&group);

  std::vector<CardState> result;
  for (const auto& [tier, members] : tiers) {
    std::vector<SessionCard> cards;
    std::unordered_map<Uuid, CardState> states;
    for (const StudyGroup* group : members) {
      for (Queued& entry :
           queue_entries(scheduler, log, state_of, group->cards, today, group->new_limit)) {
        // A card queued by several groups of one tier keeps its first place in `cards` but takes
        // the state from the last group that queued it.
        auto [stored, added] = states.insert_or_assign(entry.card.card, std::move(entry.state));
        if (added) cards.push_back(entry.card);
      }
    }
    // Arrangement is per tier, so the same card can appear again under a later tier.
    for (const SessionCard& card : session::arrange(cards, today, 1)) {
      result.push_back(std::move(states.at(card.card)));
    }
  }
  return result;
}

}  // namespace tessalo::core
