// Study queues: the cards to study now (every due card and new cards within the day's allowance)
// in their reproducible order, for one list of cards or for tiers of prioritised groups.
// Computed on each call from the log and card states given, which must not change meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "log.h"
#include "schedule.h"
#include "session.h"

namespace tessalo::core {

// Each seeded card's imported starting state.
using CardSeeds = std::unordered_map<Uuid, CardSeed>;

std::optional<CardSeed> seed_of(const CardSeeds& seeds, const Uuid& card);

// One priority group (a deck, in the application): its cards, how many new cards it may
// introduce per study day (absent: no limit), and its tier (smaller tiers are studied first).
struct StudyGroup {
  std::vector<SessionCard> cards;
  std::optional<std::uint32_t> new_limit;
  std::uint32_t tier = 0;
};

// A card's state as Scheduler::derive_from gives it, however the caller comes by it.
using StateOf = std::function<CardState(const Uuid& card)>;

// The due cards and the first new cards the allowance admits (new cards in the caller's order),
// arranged for the study day of `now_ms`. Cards first answered today use up the allowance. A
// card given twice is queued once.
std::vector<CardState> queue_cards(const Scheduler& scheduler, const ReviewLog& log,
                                   const CardSeeds& seeds, std::span<const SessionCard> cards,
                                   std::int64_t now_ms, std::optional<std::uint32_t> new_limit);
// The same, with each card's state from `state_of`.
std::vector<CardState> queue_cards(const Scheduler& scheduler, const ReviewLog& log,
                                   const StateOf& state_of, std::span<const SessionCard> cards,
                                   std::int64_t now_ms, std::optional<std::uint32_t> new_limit);

// Each tier in ascending order: its groups queued with their own allowances, then mixed into
// one arrangement. A card occurs at most once per tier.
std::vector<CardState> queue_groups(const Scheduler& scheduler, const ReviewLog& log,
                                    const CardSeeds& seeds, std::span<const StudyGroup> groups,
                                    std::int64_t now_ms);
std::vector<CardState> queue_groups(const Scheduler& scheduler, const ReviewLog& log,
                                    const StateOf& state_of, std::span<const StudyGroup> groups,
                                    std::int64_t now_ms);

}  // namespace tessalo::core
