// Mastery: how well a learner holds a card, judged by the gap between its last two answers, and
// a deck's mastery as the rounded mean of its cards. The web service computes the same numbers,
// so every constant and rounding here is shared with it. Pure functions over the log given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "event.h"
#include "log.h"

namespace tessalo::core {

// The interval in days that each seeded card was imported with.
using SeedIntervals = std::unordered_map<Uuid, double>;

struct AnswerPair {
  std::int64_t at_ms = 0;
  Rating rating = Rating::Good;
};

struct DeckGlance {
  std::optional<std::uint8_t> mastery;
  std::optional<std::int64_t> last_studied_ms;
  friend bool operator==(const DeckGlance&, const DeckGlance&) = default;
};

namespace mastery {

// 0 for a card with no history, else 10 to 100. `answers` are sorted by at_ms ascending; a seed
// interval counts only when finite and positive.
double card_score(std::span<const AnswerPair> answers, std::optional<double> seed_interval);

// The mean of the scores rounded half away from zero into 0..100; absent for no scores.
std::optional<std::uint8_t> deck_score(std::span<const double> scores);

// One card of a deck glance: its score, or absent when `card_id` is not UUID text. Moves
// `last_studied_ms` up to the card's latest answer.
std::optional<double> card_mastery(const ReviewLog& log, const SeedIntervals& seed_intervals,
                                   std::string_view card_id,
                                   std::optional<std::int64_t>& last_studied_ms);

// A deck's mastery and last study time over the given card ids (a repeated id weighs twice).
DeckGlance deck_glance(const ReviewLog& log, const SeedIntervals& seed_intervals,
                       std::span<const std::string> card_ids);
DeckGlance deck_glance(const ReviewLog& log, const SeedIntervals& seed_intervals,
                       std::span<const std::string_view> card_ids);

}  // namespace mastery
}  // namespace tessalo::core
