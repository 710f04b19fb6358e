// Engine: the study engine of one open collection: an immutable scheduler, and the review log,
// imported seeds and the card states derived from them behind one lock held for the length of
// each operation (fit holds it only to copy the log). Thread-safe. An operation that throws while holding the lock poisons it, and every
// later operation that takes the lock throws; no operation throws there short of running out of
// memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "card_states.h"
#include "engine_records.h"
#include "expected.h"
#include "guarded.h"
#include "log.h"
#include "mastery.h"
#include "queue.h"
#include "schedule.h"
#include "uuid.h"

namespace tessalo::core {

struct EngineError {
  enum class Case : std::int32_t { BadId = 1, BadRating = 2, Scheduler = 3, Import = 4, Export = 5 };

  Case kind = Case::BadId;
  std::string text;         // BadId: the value given; Scheduler, Import, Export: the reason
  std::uint8_t rating = 0;  // BadRating: the value given

  static EngineError bad_id(std::string value) { return {Case::BadId, std::move(value), 0}; }
  static EngineError bad_rating(std::uint8_t value) { return {Case::BadRating, {}, value}; }
  static EngineError scheduler(std::string reason) { return {Case::Scheduler, std::move(reason), 0}; }

  // How the engine shows its own error, e.g. "not a valid id: abc".
  std::string message() const;
  friend bool operator==(const EngineError&, const EngineError&) = default;
};

// Answers still in the form they arrived in, read part by part; parts may be read on several
// threads at once and in any order.
class ReviewParts {
 public:
  virtual std::size_t size() const = 0;
  virtual std::size_t parts() const = 0;
  // The index of the part's first answer; first_of(parts()) is size().
  virtual std::size_t first_of(std::size_t part) const = 0;
  // Hands the part's answers to `take` in order; false when one of them fails a check that
  // every answer must pass before any is merged.
  virtual bool read(std::size_t part, const std::function<void(const api::ReviewText&)>& take) const = 0;

 protected:
  ~ReviewParts() = default;
};

class Engine {
 public:
  // A status with the card's id not yet text.
  using Status = api::CardStatusOf<Uuid, std::array<std::uint32_t, 4>>;

  static Expected<std::unique_ptr<Engine>, EngineError> create(
      float desired_retention, std::int64_t day_start_offset_min,
      const std::optional<std::vector<float>>& parameters);

  Expected<api::Review, EngineError> answer(std::string_view card_id, std::uint8_t rating,
                                            std::uint32_t duration_ms, std::string_view device_id,
                                            std::int64_t at_ms);
  std::uint32_t count() const;
  std::uint32_t merge(const std::vector<api::Review>& events);
  std::uint32_t merge(std::span<const api::ReviewText> events);
  // Nothing, and nothing merged, when a part refused its answers.
  std::optional<std::uint32_t> merge(const ReviewParts& events);
  std::vector<api::Review> events_since(std::int64_t since_ms) const;
  std::optional<std::int64_t> latest_at_ms() const;
  std::string fingerprint() const;
  std::uint32_t load_seeds(const std::vector<api::Seed>& seeds);

  std::vector<api::CardStatus> queue(const std::vector<api::StudyCard>& cards, std::int64_t now_ms,
                                     std::optional<std::uint32_t> new_limit) const;
  // The same queue from borrowed texts, its ids left as the engine keeps them.
  std::vector<Status> queue(std::span<const api::StudyCardText> cards, std::int64_t now_ms,
                            std::optional<std::uint32_t> new_limit) const;
  std::vector<api::CardStatus> queue_groups(const std::vector<api::PriorityGroup>& groups,
                                            std::int64_t now_ms) const;
  Expected<api::CardStatus, EngineError> status(std::string_view card_id,
                                                std::int64_t now_ms) const;
  std::vector<std::optional<std::uint32_t>> intervals_after(
      const std::vector<api::EventKey>& keys) const;
  api::SessionStep session_next(const std::vector<api::StudyCard>& first,
                                const std::vector<api::SessionAnswer>& answers,
                                std::int64_t started_ms) const;
  api::DeckGlance deck_glance(const std::vector<std::string>& card_ids) const;
  api::DeckGlance deck_glance(std::span<const std::string_view> card_ids) const;
  api::Fit fit() const;

 private:

  struct Inner {
    CardSeeds seeds;
    SeedIntervals seed_intervals;
    ReviewLog log;
    // Derived from the three above; reads refresh it, so it changes under a const lock too.
    mutable CardStates states;
  };

  explicit Engine(Scheduler scheduler) : scheduler_(std::move(scheduler)) {}

  // Each card's state from the kept states, as a fresh replay would give it.
  StateOf kept_states(const Inner& inner) const;
  using Previews = std::optional<std::array<std::uint32_t, 4>>;
  Status status_of(const CardState& state, std::int64_t now_ms) const;
  Status status_of(const CardState& state, std::int64_t now_ms, const Previews& previews) const;
  std::vector<Status> statuses(const std::vector<CardState>& states, std::int64_t now_ms) const;

  const Scheduler scheduler_;
  Guarded<Inner> inner_;
};

}  // namespace tessalo::core
