/*
 * Tests parameter fitting from a review log. training_set turns each card's answers, taken in
 * card-id order, into one training item per answer after the first. train checks the event and
 * item counts before handing the items to a training function it is given. A TrainingWatch stands
 * in for that function, so tests can see whether it ran and what it received. Days are counted as
 * study days under a configurable day-start offset.
 */
#include "optimize.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tessalo::core::optimize {
namespace optimize_test {

using fsrs::TrainingItem;

constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t minute_ms = 60'000;

// Card ids that sort by n.
Uuid card(int n) {
  Uuid id{};
  // The high byte of n goes to bytes[0] and the low byte to bytes[1], so byte-wise order follows n
  // for 0 to 65535.
  id.bytes[0] = static_cast<std::uint8_t>(n >> 8);
  id.bytes[1] = static_cast<std::uint8_t>(n);
  return id;
}

// At 10:00 UTC on `day`, plus `minutes`.
std::int64_t at(std::int64_t day, std::int64_t minutes = 0) {
  return day * day_ms + 600 * minute_ms + minutes * minute_ms;
}

void add(ReviewLog& log, int card_number, std::int64_t at_ms, Rating rating = Rating::Good) {
  log.append(ReviewEvent::make(card(card_number), at_ms, rating, 1000, Uuid::nil()));
}

// `cards` cards with `answers` answers each, on days 0, 2, 4, ...
ReviewLog log_of(int cards, int answers, int first_card = 0) {
  ReviewLog log;
  for (int c = first_card; c < first_card + cards; ++c) {
    // Card c answers at minute c after 10:00 on days 0, 2, 4 and so on, so each later answer comes
    // two study days after the one before.
    for (int a = 0; a < answers; ++a) add(log, c, at(2 * a, c));
  }
  return log;
}

// Stands in for the model's training: records what it is handed and gives a fixed answer.
struct TrainingWatch {
  int calls = 0;
  std::vector<TrainingItem> items;
  std::vector<std::int64_t> card_numbers;
  Expected<fsrs::Parameters, fsrs::ErrorKind> answer = fsrs::default_parameter_values;

  ParameterTraining training() {
    // The lambda holds this, so the watch must outlive every call to the returned function.
    return [this](std::span<const TrainingItem> given, std::span<const std::int64_t> numbers) {
      ++calls;
      items.assign(given.begin(), given.end());
      card_numbers.assign(numbers.begin(), numbers.end());
      return answer;
    };
  }
};

const SchedulerConfig utc{};

TEST(Fitting, TooFewEventsIsNotEnoughAndTrainsNothing) {
  // 133 cards with 3 answers each make 399 events, one short of the 400 that train needs.
  ReviewLog log = log_of(133, 3);
  ASSERT_EQ(log.len(), 399u);
  TrainingWatch watch;
  EXPECT_EQ(train(log, utc, watch.training()), Outcome(NotEnough{399, 400}));
  EXPECT_EQ(watch.calls, 0);
}

TEST(Fitting, FourHundredSingleAnswerCardsGiveNoItems) {
  TrainingWatch watch;
  // Cards with a single answer give no items, and 200 are needed.
  EXPECT_EQ(train(log_of(400, 1), utc, watch.training()), Outcome(NotEnough{0, 200}));
  EXPECT_EQ(watch.calls, 0);
}

TEST(Fitting, TooFewItemsIsNotEnoughAndTrainsNothing) {
  // 400 events, of which 199 second answers.
  ReviewLog log = log_of(199, 2);
  // Two one-answer cards bring the events to 400 without adding items, so only the item count
  // fails.
  for (int c = 0; c < 2; ++c) add(log, 1000 + c, at(0));
  TrainingWatch watch;
  EXPECT_EQ(train(log, utc, watch.training()), Outcome(NotEnough{199, 200}));
  EXPECT_EQ(watch.calls, 0);
}

TEST(Fitting, TrainedCountsEveryEventButOnlyCardsWithTwoAnswers) {
  // All 450 events count, but only the 100 four-answer cards give items, three each, for 300 in
  // total.
  ReviewLog log = log_of(100, 4);
  log.merge(log_of(50, 1, 500));
  TrainingWatch watch;
  auto outcome = train(log, utc, watch.training());
  const std::vector<float> fitted(fsrs::default_parameter_values.begin(),
                                  fsrs::default_parameter_values.end());
  EXPECT_EQ(outcome, Outcome(Training{fitted, 450, 100}));
  EXPECT_EQ(watch.calls, 1);
  EXPECT_EQ(watch.items.size(), 300u);
  EXPECT_EQ(watch.card_numbers.size(), 300u);
}

TEST(Fitting, RefusalIsReportedByTheErrorKindsName) {
  for (auto kind : {fsrs::ErrorKind::NotEnoughData, fsrs::ErrorKind::Interrupted,
                    fsrs::ErrorKind::InvalidParameters, fsrs::ErrorKind::OptimalNotFound,
                    fsrs::ErrorKind::InvalidInput, fsrs::ErrorKind::InvalidDeckSize}) {
    TrainingWatch watch;
    watch.answer = Unexpected(kind);
    EXPECT_EQ(train(log_of(100, 4), utc, watch.training()),
              Outcome(Failed{std::string(fsrs::name(kind))}));
  }
}

TEST(TrainingSet, ItemsArePrefixesWithStudyDaysBetweenAnswers) {
  ReviewLog log;
  add(log, 1, at(3), Rating::Again);
  add(log, 1, at(5), Rating::Good);
  add(log, 1, at(12), Rating::Easy);
  const TrainingSet set = training_set(log, utc);
  // Each entry reads as a rating number, then the study days since the previous answer. Again is
  // 1, Good 3 and Easy 4. Days 3 to 5 give 2, days 5 to 12 give 7, and the first answer has 0. The
  // first answer alone forms no item.
  const std::vector<TrainingItem> expected = {
      {{1, 0}, {3, 2}},
      {{1, 0}, {3, 2}, {4, 7}},
  };
  EXPECT_EQ(set.items, expected);
  EXPECT_EQ(set.card_numbers, (std::vector<std::int64_t>{0, 0}));
  EXPECT_EQ(set.cards_used, 1u);
}

using tessalo::test::PrintTo;

struct SameDayCase {
  const char* name;
  std::int64_t day_start_offset_min;
  std::int64_t first_at_ms;
  std::int64_t second_at_ms;
  std::uint32_t elapsed_days;
};

class TrainingSetDays : public ::testing::TestWithParam<SameDayCase> {};

TEST_P(TrainingSetDays, SecondAnswerElapsedDaysFollowStudyDays) {
  const auto& c = GetParam();
  ReviewLog log;
  add(log, 1, c.first_at_ms);
  add(log, 1, c.second_at_ms);
  SchedulerConfig config;
  config.day_start_offset_min = c.day_start_offset_min;
  const TrainingSet set = training_set(log, config);
  ASSERT_EQ(set.items.size(), 1u);
  EXPECT_EQ(set.items[0][0].elapsed_days, 0u);
  EXPECT_EQ(set.items[0][1].elapsed_days, c.elapsed_days);
}

constexpr std::int64_t day_100 = 100 * day_ms;

// With a 240-minute offset the day starts at 04:00, so one minute either side of midnight falls on
// the same study day, while 03:59 and 04:01 do not. Times before the epoch are counted in study
// days the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrainingSetDays,
    ::testing::Values(
        SameDayCase{"SameHourSameDay", 0, day_100 + 600 * minute_ms, day_100 + 601 * minute_ms, 0},
        SameDayCase{"MidnightUtcIsADayBoundary", 0, day_100 - minute_ms, day_100 + minute_ms, 1},
        SameDayCase{"MidnightIsInsideTheDayFromFourAm", 240, day_100 - minute_ms,
                    day_100 + minute_ms, 0},
        SameDayCase{"FourAmIsTheBoundaryFromFourAm", 240, day_100 + 239 * minute_ms,
                    day_100 + 241 * minute_ms, 1},
        SameDayCase{"BeforeTheEpoch", 0, -day_ms - minute_ms, -minute_ms, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrainingSet, CardNumbersArePositionsInCardIdOrderCountingSingleAnswerCards) {
  ReviewLog log;
  // Appended out of id order: card 7 sorts after card 3.
  add(log, 7, at(0));
  add(log, 7, at(1));
  add(log, 3, at(0));  // the first card by id, with one answer
  add(log, 9, at(0));
  add(log, 9, at(1));
  add(log, 9, at(2));
  const TrainingSet set = training_set(log, utc);
  // Card numbers are positions among all cards sorted by id. Card 3 is 0 and gives no item, card 7
  // is 1 with one item, and card 9 is 2 with two items. cards_used counts only cards 7 and 9.
  EXPECT_EQ(set.card_numbers, (std::vector<std::int64_t>{1, 2, 2}));
  EXPECT_EQ(set.cards_used, 2u);
  ASSERT_EQ(set.items.size(), 3u);
  EXPECT_EQ(set.items[1].size(), 2u);
  EXPECT_EQ(set.items[2].size(), 3u);
}

TEST(TrainingSet, EqualTimesAreOrderedByEventId) {
  ReviewLog log;
  add(log, 1, at(0), Rating::Again);
  add(log, 1, at(4), Rating::Hard);
  add(log, 1, at(4), Rating::Easy);
  const auto events = log.for_card(card(1));
  const TrainingSet set = training_set(log, utc);
  ASSERT_EQ(set.items.size(), 2u);
  // Two answers at the same time must appear in the order for_card returns them, and the later one
  // falls on the same study day, so its gap is 0.
  EXPECT_EQ(set.items[1][1].rating, static_cast<std::uint32_t>(events[1]->rating));
  EXPECT_EQ(set.items[1][2].rating, static_cast<std::uint32_t>(events[2]->rating));
  EXPECT_EQ(set.items[1][2].elapsed_days, 0u);
}

TEST(TrainingSet, SameLogGivesTheSameSetEveryTime) {
  ReviewLog log = log_of(30, 5);
  const TrainingSet first = training_set(log, utc);
  const TrainingSet second = training_set(log, utc);
  // Building the set twice from one log must give equal items and card numbers.
  EXPECT_EQ(first.items, second.items);
  EXPECT_EQ(first.card_numbers, second.card_numbers);
}

}  // namespace optimize_test
}  // namespace tessalo::core::optimize
