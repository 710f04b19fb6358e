#include "schedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric.h"

namespace tessalo::core {
namespace {

constexpr std::int64_t ms_per_minute = 60'000;
constexpr std::int64_t ms_per_day = 86'400'000;

// Whole days from one study day to a later one; 0 when not later, u32 max when beyond it.
std::uint32_t days_between(std::int64_t from_day, std::int64_t to_day) {
  std::int64_t difference = saturating_sub(to_day, from_day);
  if (difference <= 0) return 0;
  if (difference > std::numeric_limits<std::uint32_t>::max()) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(difference);
}

// A card's events lie where they arrived among all the others, so each would be a wait on
// memory: asking this many ahead lets them arrive while earlier ones are replayed.
constexpr std::size_t prefetch_distance = 16;

void prefetch(const ReviewEvent* event) {
  __builtin_prefetch(&event->at_ms);
  __builtin_prefetch(&event->rating);
}

// Where a replay stands between two events.
struct Replay {
  std::optional<fsrs::MemoryState> memory;
  std::int64_t last_review_ms = 0;
  std::int64_t last_day = 0;
  float model_interval = 0;  // rounded once, for the last answer: no earlier one is read
  std::uint64_t reviews = 0;
  std::uint64_t lapses = 0;
};

}  // namespace

std::int64_t SchedulerConfig::day_index(std::int64_t at_ms) const {
  // Every time of this millennium and every offset a day can have fit 64 bits with room to spare;
  // the division there is the same, and many times cheaper.
  constexpr std::int64_t plain_bound = std::int64_t{1} << 60;
  constexpr std::int64_t offset_bound = std::int64_t{1} << 40;
  if (at_ms > -plain_bound && at_ms < plain_bound && day_start_offset_min > -offset_bound &&
      day_start_offset_min < offset_bound) {
    const std::int64_t shifted = at_ms - day_start_offset_min * ms_per_minute;
    std::int64_t day = shifted / ms_per_day;
    if (shifted % ms_per_day != 0 && shifted < 0) --day;
    return day;
  }
  // In 128 bits the shift by the offset cannot overflow, and the quotient always fits in 64.
  __int128 shifted = static_cast<__int128>(at_ms) -
                     static_cast<__int128>(day_start_offset_min) * ms_per_minute;
  __int128 day = shifted / ms_per_day;
  if (shifted % ms_per_day != 0 && shifted < 0) --day;
  return static_cast<std::int64_t>(day);
}

bool CardState::is_due(const SchedulerConfig& config, std::int64_t now_ms) const {
  return !due_day || *due_day <= config.day_index(now_ms);
}

std::uint32_t whole_day_interval(float model_interval) {
  double days = std::round(static_cast<double>(model_interval));
  if (!(days >= 1.0)) days = 1.0;  // also a NaN interval
  return saturating_cast<std::uint32_t>(days);
}

Expected<Scheduler, fsrs::ErrorKind> Scheduler::create(SchedulerConfig config) {
  std::span<const float> parameters;
  if (config.parameters) parameters = *config.parameters;
  auto model = fsrs::Model::create(parameters, config.desired_retention);
  if (!model) return Unexpected(model.error());
  return Scheduler(std::move(config), std::move(*model));
}

CardState Scheduler::derive_from(const Uuid& card, const ReviewLog& log,
                                 const std::optional<CardSeed>& seed) const {
  return derive_through(card, log, seed, std::nullopt);
}

CardState Scheduler::derive_through(const Uuid& card, const ReviewLog& log,
                                    const std::optional<CardSeed>& seed,
                                    const std::optional<EventKey>& bound) const {
  Replay replay;
  if (seed) {
    replay.memory = fsrs::MemoryState{seed->stability, seed->difficulty};
    replay.last_review_ms = seed->last_reviewed_ms;
    replay.last_day = config_.day_index(seed->last_reviewed_ms);
    replay.model_interval = model_.next_interval(seed->stability, config_.desired_retention);
    replay.reviews = seed->reps;
    replay.lapses = seed->lapses;
  }

  const ReviewLog::Order events = log.for_card(card);
  for (std::size_t i = 0; i < std::min(events.size(), prefetch_distance); ++i) prefetch(events[i]);
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (i + prefetch_distance < events.size()) prefetch(events[i + prefetch_distance]);
    const ReviewEvent* event = events[i];
    if (bound && *bound < event->key()) break;
    // Answers up to the seed's last review are already part of the imported history.
    if (seed && event->at_ms <= seed->last_reviewed_ms) continue;

    std::int64_t day = config_.day_index(event->at_ms);
    std::uint32_t elapsed = replay.memory ? days_between(replay.last_day, day) : 0;
    ++replay.reviews;
    // Only the outcome of the rating given is needed; the model computes it alone.
    auto outcome = model_.next_state(replay.memory, config_.desired_retention, elapsed,
                                     static_cast<int>(event->rating));
    if (!outcome) continue;
    if (event->rating == Rating::Again && replay.memory) ++replay.lapses;
    replay.memory = outcome->memory;
    replay.model_interval = outcome->interval;
    replay.last_review_ms = event->at_ms;
    replay.last_day = day;
  }

  CardState state;
  state.card = card;
  state.reviews = replay.reviews;
  state.lapses = replay.lapses;
  state.from_seed = seed.has_value();
  if (replay.memory) {
    state.last_review_ms = replay.last_review_ms;
    const std::uint32_t interval = whole_day_interval(replay.model_interval);
    state.due_day = saturating_add(replay.last_day, interval);
    state.stability = replay.memory->stability;
    state.difficulty = replay.memory->difficulty;
    state.interval_days = interval;
  }
  return state;
}

std::optional<std::array<std::uint32_t, 4>> Scheduler::preview(const CardState& state,
                                                               std::int64_t now_ms) const {
  std::optional<fsrs::MemoryState> memory;
  if (state.stability && state.difficulty) {
    memory = fsrs::MemoryState{*state.stability, *state.difficulty};
  }
  std::uint32_t elapsed = 0;
  if (memory && state.last_review_ms) {
    elapsed = days_between(config_.day_index(*state.last_review_ms), config_.day_index(now_ms));
  }
  auto next = model_.next_states(memory, config_.desired_retention, elapsed);
  if (!next) return std::nullopt;
  return std::array<std::uint32_t, 4>{
      whole_day_interval(next->again.interval), whole_day_interval(next->hard.interval),
      whole_day_interval(next->good.interval), whole_day_interval(next->easy.interval)};
}

std::optional<std::uint32_t> Scheduler::interval_after(const Uuid& card, const ReviewLog& log,
                                                       const std::optional<CardSeed>& seed,
                                                       std::int64_t at_ms, const Uuid& id) const {
  const EventKey key{at_ms, id};
  auto events = log.for_card(card);
  auto found = std::lower_bound(events.begin(), events.end(), key,
                                [](const ReviewEvent* e, const EventKey& k) { return e->key() < k; });
  if (found == events.end() || (*found)->key() != key) return std::nullopt;
  if (seed && at_ms <= seed->last_reviewed_ms) return std::nullopt;
  return derive_through(card, log, seed, key).interval_days;
}

std::optional<CardSeed> Scheduler::seed_from_sm2(std::int64_t last_reviewed_ms, std::uint64_t reps,
                                                 std::uint64_t lapses, float ease_factor,
                                                 float interval_days) const {
  constexpr float sm2_retention = 0.9f;
  auto memory = model_.memory_state_from_sm2(ease_factor, interval_days, sm2_retention);
  if (!memory) return std::nullopt;
  return CardSeed{last_reviewed_ms, reps, lapses, memory->stability, memory->difficulty};
}

}  // namespace tessalo::core
