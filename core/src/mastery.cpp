/*
 * Scores a card by the spacing it last survived, in days, placed on a log scale from 10 to 100 and
 * reaching 100 at 21 days; a card with no history scores 0. card_mastery reads at most a card's
 * last two answers and its seed interval from the log, and raises the caller's last_studied_ms.
 * glance_of runs it over a deck's ids with one shared DeckGlance, so the latest study time
 * accumulates, then averages the scores with deck_score.
 */
#include "mastery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "numeric.h"

namespace tessalo::core::mastery {
namespace {

constexpr double day_ms = 86400000.0;
constexpr double floor_score = 10.0;
constexpr double score_range = 90.0;
// A gap of 21 days reaches the top: ln(1 + 21) scales the logarithm to 1 there.
constexpr double top_gap_days = 21.0;

// This rejects NaN, infinities, zero and negative intervals.
bool usable(std::optional<double> seed_interval) {
  return seed_interval && std::isfinite(*seed_interval) && *seed_interval > 0;
}

// The spacing the card has just survived, in days; absent for a card with no history at all.
std::optional<double> survived_days(std::span<const AnswerPair> answers,
                                    std::optional<double> seed_interval) {
  if (answers.empty()) {
    if (!usable(seed_interval)) return std::nullopt;
    return *seed_interval;
  }
  // A last answer of Again survives no spacing, which gives the floor score of 10 rather than 0.
  if (answers.back().rating == Rating::Again) return 0.0;
  // A single answer has no earlier answer to measure from, so a usable seed interval supplies the
  // spacing, or 0 without one.
  if (answers.size() == 1) return usable(seed_interval) ? *seed_interval : 0.0;
  const AnswerPair& before = answers[answers.size() - 2];
  // saturating_sub keeps extreme times from overflowing; a negative gap, from times out of order,
  // clamps to 0.
  double gap = static_cast<double>(saturating_sub(answers.back().at_ms, before.at_ms)) / day_ms;
  return std::max(gap, 0.0);
}

}  // namespace

double card_score(std::span<const AnswerPair> answers, std::optional<double> seed_interval) {
  std::optional<double> days = survived_days(answers, seed_interval);
  if (!days) return 0.0;
  // For a 6-day gap, ln 7 / ln 22 is about 0.63, giving a score of about 66.7; gaps beyond 21 days
  // clamp to 1, which gives 100.
  double x = std::log(1.0 + *days) / std::log(1.0 + top_gap_days);
  x = std::clamp(x, 0.0, 1.0);
  return floor_score + score_range * x;
}

std::optional<std::uint8_t> deck_score(std::span<const double> scores) {
  if (scores.empty()) return std::nullopt;
  double sum = 0.0;
  for (double score : scores) sum += score;
  double mean = sum / static_cast<double>(scores.size());
  // A mean of 66.5 rounds to 67; the clamp keeps the value within 0..100 before it narrows to
  // uint8.
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(saturating_round<std::int64_t>(mean),
                                                            0, 100));
}

std::optional<double> card_mastery(const ReviewLog& log, const SeedIntervals& seed_intervals,
                                   std::string_view card_id,
                                   std::optional<std::int64_t>& last_studied_ms) {
  std::optional<Uuid> card = Uuid::parse(card_id);
  // Ids that do not parse are skipped rather than scored 0, so they do not pull the deck mean
  // down.
  if (!card) return std::nullopt;
  // The log keeps each card's events by time (equal times by id), which is already the stable
  // time order the score reads. The score looks no further back than the last two answers.
  const ReviewLog::Recent recent = log.recent(*card);
  std::array<AnswerPair, 2> answers;
  for (std::size_t i = 0; i < recent.count; ++i) answers[i] = {recent.at_ms[i], recent.rating[i]};
  const std::span<const AnswerPair> read(answers.data(), recent.count);
  if (!read.empty()) {
    // value_or seeds an absent time with the card's own time, and max only ever raises an existing
    // one.
    last_studied_ms = std::max(last_studied_ms.value_or(read.back().at_ms), read.back().at_ms);
  }
  std::optional<double> seed_interval;
  if (auto seeded = seed_intervals.find(*card); seeded != seed_intervals.end()) {
    seed_interval = seeded->second;
  }
  return card_score(read, seed_interval);
}

namespace {

template <class Text>
DeckGlance glance_of(const ReviewLog& log, const SeedIntervals& seed_intervals,
                     std::span<const Text> card_ids) {
  DeckGlance glance;
  std::vector<double> scores;
  scores.reserve(card_ids.size());
  for (std::string_view card_id : card_ids) {
    // The glance's time is passed by reference, so each card can push it later.
    if (auto score = card_mastery(log, seed_intervals, card_id, glance.last_studied_ms)) {
      scores.push_back(*score);
    }
  }
  glance.mastery = deck_score(scores);
  return glance;
}

}  // namespace

DeckGlance deck_glance(const ReviewLog& log, const SeedIntervals& seed_intervals,
                       std::span<const std::string> card_ids) {
  return glance_of(log, seed_intervals, card_ids);
}

DeckGlance deck_glance(const ReviewLog& log, const SeedIntervals& seed_intervals,
                       std::span<const std::string_view> card_ids) {
  return glance_of(log, seed_intervals, card_ids);
}

}  // namespace tessalo::core::mastery
