#include "optimize.h"

#include <algorithm>
#include <limits>
#include <new>

#include "fsrs/train.h"

namespace tessalo::core::optimize {
namespace {

std::uint32_t elapsed_days(std::int64_t day, std::int64_t previous_day) {
  // Days come from times in log order, so the difference is never negative; it can exceed 32
  // bits only for times millions of years apart.
  const std::int64_t difference = std::max<std::int64_t>(day - previous_day, 0);
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(difference, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

TrainingSet training_set(const ReviewLog& log, const SchedulerConfig& config) {
  TrainingSet set;
  const std::vector<Uuid> cards = log.card_ids();
  for (std::size_t position = 0; position < cards.size(); ++position) {
    const auto answers = log.for_card(cards[position]);
    if (answers.size() < 2) continue;
    ++set.cards_used;
    fsrs::TrainingItem reviews;
    reviews.reserve(answers.size());
    std::int64_t previous_day = 0;
    for (const ReviewEvent* answer : answers) {
      const std::int64_t day = config.day_index(answer->at_ms);
      reviews.push_back({static_cast<std::uint32_t>(answer->rating),
                         reviews.empty() ? 0 : elapsed_days(day, previous_day)});
      previous_day = day;
      if (reviews.size() >= 2) {
        set.items.push_back(reviews);
        set.card_numbers.push_back(static_cast<std::int64_t>(position));
      }
    }
  }
  return set;
}

Outcome train(const ReviewLog& log, const SchedulerConfig& config) {
  return train(
      log, config,
      [](std::span<const fsrs::TrainingItem> items, std::span<const std::int64_t> card_numbers) {
        return fsrs::train(items, card_numbers);
      });
}

Outcome train(const ReviewLog& log, const SchedulerConfig& config,
              const ParameterTraining& training) {
  const std::uint64_t events = log.len();
  if (events < min_events) return NotEnough{events, min_events};
  try {
    const TrainingSet set = training_set(log, config);
    if (set.items.size() < min_items) return NotEnough{set.items.size(), min_items};
    auto fitted = training(set.items, set.card_numbers);
    if (!fitted) return Failed{std::string(fsrs::name(fitted.error()))};
    return Training{std::vector<float>(fitted->begin(), fitted->end()), events, set.cards_used};
  } catch (const std::bad_alloc&) {
    // The items repeat each card's history, so a huge log can outgrow memory; that is a refusal
    // of the input, not a reason to end the program.
    return Failed{std::string(fsrs::name(fsrs::ErrorKind::InvalidInput))};
  }
}

}  // namespace tessalo::core::optimize
