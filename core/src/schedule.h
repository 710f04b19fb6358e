// The Scheduler derives where a card stands from its seed and its events in the review log,
// through the FSRS model. Immutable after construction and safe to read from several threads;
// the log it is handed must not change during a call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "expected.h"
#include "fsrs/error.h"
#include "fsrs/model.h"
#include "log.h"

namespace tessalo::core {

struct SchedulerConfig {
  std::optional<std::vector<float>> parameters;  // absent: the model's defaults
  std::int64_t day_start_offset_min = 0;
  float desired_retention = 0.9f;

  // floor((at_ms - offset * 60000) / 86400000), saturated at the int64 bounds.
  std::int64_t day_index(std::int64_t at_ms) const;
};

// A card's starting point taken from an earlier scheduler.
struct CardSeed {
  std::int64_t last_reviewed_ms = 0;
  std::uint64_t reps = 0;
  std::uint64_t lapses = 0;
  float stability = 0;
  float difficulty = 0;
  friend bool operator==(const CardSeed&, const CardSeed&) = default;
};

// The optional fields are all present or all absent (absent: a new card).
struct CardState {
  Uuid card;
  std::optional<std::int64_t> last_review_ms;
  std::optional<std::int64_t> due_day;
  std::optional<float> stability;
  std::optional<float> difficulty;
  std::optional<std::uint32_t> interval_days;
  std::uint64_t reviews = 0;
  std::uint64_t lapses = 0;
  bool from_seed = false;

  bool is_due(const SchedulerConfig& config, std::int64_t now_ms) const;
  friend bool operator==(const CardState&, const CardState&) = default;
};

// A model interval as whole days: rounded half away from zero, at least 1.
std::uint32_t whole_day_interval(float model_interval);

class Scheduler {
 public:
  static Expected<Scheduler, fsrs::ErrorKind> create(SchedulerConfig config);

  const SchedulerConfig& config() const { return config_; }
  const fsrs::Model& model() const { return model_; }

  CardState derive_from(const Uuid& card, const ReviewLog& log,
                        const std::optional<CardSeed>& seed) const;
  // Replays only the card's events at or before `bound` in log order.
  CardState derive_through(const Uuid& card, const ReviewLog& log,
                           const std::optional<CardSeed>& seed,
                           const std::optional<EventKey>& bound) const;
  // Whole-day intervals for Again, Hard, Good, Easy if the card were answered now.
  std::optional<std::array<std::uint32_t, 4>> preview(const CardState& state,
                                                      std::int64_t now_ms) const;
  std::optional<std::uint32_t> interval_after(const Uuid& card, const ReviewLog& log,
                                              const std::optional<CardSeed>& seed,
                                              std::int64_t at_ms, const Uuid& id) const;
  std::optional<CardSeed> seed_from_sm2(std::int64_t last_reviewed_ms, std::uint64_t reps,
                                        std::uint64_t lapses, float ease_factor,
                                        float interval_days) const;

 private:
  Scheduler(SchedulerConfig config, fsrs::Model model)
      : config_(std::move(config)), model_(std::move(model)) {}

  SchedulerConfig config_;
  fsrs::Model model_;
};

}  // namespace tessalo::core
