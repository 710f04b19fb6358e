/*
 * Checks the scheduling layer: day indexes with a day-start offset over the full int64 range,
 * rounding of model intervals to whole days, and Scheduler, which derives a card's state by
 * replaying its answers from the log on top of an optional seed. Most expected values come from
 * calling the scheduler's own fsrs model with the prior memory state, retention 0.9 and a count of
 * elapsed days. The tests therefore check what the scheduler feeds the model, not the model's
 * numbers. Answers the model refuses, ratings outside the range, seeds and extreme times must all
 * give defined states.
 */
#include "schedule.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessalo::core {
namespace schedule_test {

constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t hour_ms = 3'600'000;

using tessalo::test::PrintTo;

// The offset is in minutes and `at_ms` in milliseconds. `day` is the expected day index.
struct DayCase {
  const char* name;
  std::int64_t offset_min;
  std::int64_t at_ms;
  std::int64_t day;
};

class DayIndex : public ::testing::TestWithParam<DayCase> {};

// The index is floor((at_ms − offset_min·60000) / day_ms), computed exactly. For example, offset
// 240 at day_ms + 3h59m shifts to day_ms − 1 minute, which is day 0.
TEST_P(DayIndex, IsTheFloorOfTheShiftedTimeInDays) {
  SchedulerConfig config;
  config.day_start_offset_min = GetParam().offset_min;
  EXPECT_EQ(config.day_index(GetParam().at_ms), GetParam().day);
}

// Flooring sends −1 ms to day −1, and −day_ms − 1 to −2. Extreme pairs such as offset i64_min at
// time i64_max must not overflow: the shifted time lies far beyond the int64 range, yet the exact
// day count is still expected.
INSTANTIATE_TEST_SUITE_P(
    Times, DayIndex,
    ::testing::Values(DayCase{"EpochIsDayZero", 0, 0, 0},
                      DayCase{"LastMillisecondOfDayZero", 0, day_ms - 1, 0},
                      DayCase{"NextDayStartsAtMidnight", 0, day_ms, 1},
                      DayCase{"JustBeforeTheEpochIsDayMinusOne", 0, -1, -1},
                      DayCase{"WholeNegativeDay", 0, -day_ms, -1},
                      DayCase{"JustBeforeDayMinusOne", 0, -day_ms - 1, -2},
                      DayCase{"OffsetMovesEarlyHoursToThePreviousDay", 240, day_ms + 3 * hour_ms + 59 * 60'000, 0},
                      DayCase{"OffsetDayStartsAtFour", 240, day_ms + 4 * hour_ms, 1},
                      DayCase{"NegativeOffsetStartsTheDayEarly", -120, day_ms - 2 * hour_ms, 1},
                      DayCase{"LatestTime", 0, i64_max, 106751991167},
                      DayCase{"EarliestTime", 0, i64_min, -106751991168},
                      DayCase{"LatestTimeSmallestOffset", i64_min, i64_max, 6405226222029206},
                      DayCase{"EarliestTimeLargestOffset", i64_max, i64_min, -6405226222029207},
                      DayCase{"LatestTimeLargestOffset", i64_max, i64_max, -6405012718046872},
                      DayCase{"EpochSmallestOffset", i64_min, 0, 6405119470038038}),
    [](const auto& info) { return std::string(info.param.name); });

// Times and offsets on either side of the range worked out in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    RangeEdges, DayIndex,
    ::testing::Values(DayCase{"LastTimeOfTheCommonRange", 0, 1152921504606846975, 13343998895},
                      DayCase{"FirstTimeBeyondIt", 0, 1152921504606846976, 13343998895},
                      DayCase{"EarliestCommonTimeLargestCommonOffset", 1099511627775, -1152921504606846975, -14107548638},
                      DayCase{"LatestCommonTimeSmallestCommonOffset", -1099511627775, 1152921504606846975, 14107548637},
                      DayCase{"FirstOffsetBeyondTheCommonRange", 1099511627776, 0, -763549742},
                      DayCase{"NegativeWholeDayOfACommonOffset", -120, -266400000, -3}),
    [](const auto& info) { return std::string(info.param.name); });

// A model interval in days and the whole day count expected from it.
struct IntervalCase {
  const char* name;
  float model_interval;
  std::uint32_t days;
};

class WholeDayInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(WholeDayInterval, RoundsHalfAwayFromZeroAndIsAtLeastOne) {
  EXPECT_EQ(whole_day_interval(GetParam().model_interval), GetParam().days);
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, WholeDayInterval,
    ::testing::Values(IntervalCase{"BelowHalfADayIsOne", 0.4f, 1}, IntervalCase{"HalfIsRoundedUp", 2.5f, 3},
                      IntervalCase{"OneAndAHalf", 1.5f, 2}, IntervalCase{"JustBelowHalf", 1.49f, 1},
                      IntervalCase{"ZeroIsOne", 0.0f, 1}, IntervalCase{"NegativeIsOne", -3.0f, 1},
                      IntervalCase{"NanIsOne", std::numeric_limits<float>::quiet_NaN(), 1},
                      IntervalCase{"InfinityIsTheLargestCount", std::numeric_limits<float>::infinity(), UINT32_MAX},
                      IntervalCase{"BeyondTheCountIsTheLargestCount", 5e9f, UINT32_MAX},
                      IntervalCase{"Large", 36500.4f, 36500}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the last byte varies, giving distinct ids for n from 0 to 255.
Uuid card_n(int n) {
  Uuid id = *Uuid::parse("c0000000-0000-4000-8000-000000000000");
  id.bytes[15] = static_cast<std::uint8_t>(n);
  return id;
}

class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() : scheduler_(*Scheduler::create(config())) {}

  // The retention 0.9 here is the 0.9f that the expected values pass to next_states.
  static SchedulerConfig config() {
    SchedulerConfig c;
    c.day_start_offset_min = 240;
    c.desired_retention = 0.9f;
    return c;
  }

  // A time on the given study day, `hours` after it begins.
  static std::int64_t on_day(std::int64_t day, std::int64_t hours = 2) {
    // A study day starts 4 hours after UTC midnight. on_day(20, 22) is therefore 02:00 UTC on
    // calendar day 21, but still study day 20.
    return day * day_ms + 240 * 60'000 + hours * hour_ms;
  }

  // The event is returned so that tests can pass its at_ms and id to interval_after.
  ReviewEvent answer(std::int64_t at_ms, Rating rating, int card = 1) {
    ReviewEvent e = ReviewEvent::make(card_n(card), at_ms, rating, 1000, Uuid::nil());
    log_.append(e);
    return e;
  }

  const fsrs::Model& model() const { return scheduler_.model(); }

  Scheduler scheduler_;
  ReviewLog log_;
};

TEST_F(SchedulerTest, CardWithNoHistoryIsNewAndDue) {
  // An answer for card 2 must leave card 1's derivation untouched.
  answer(on_day(5), Rating::Good, 2);  // another card's answer
  CardState state = scheduler_.derive_from(card_n(1), log_, std::nullopt);
  EXPECT_EQ(state.card, card_n(1));
  EXPECT_FALSE(state.last_review_ms || state.due_day || state.stability || state.difficulty ||
               state.interval_days);
  EXPECT_EQ(state.reviews, 0u);
  EXPECT_EQ(state.lapses, 0u);
  EXPECT_FALSE(state.from_seed);
  // A card with no history is due at any time, even at i64_min.
  EXPECT_TRUE(state.is_due(scheduler_.config(), i64_min));
  // The first answer's intervals: the initial stabilities 0.212, 1.2931, 2.3065, 8.2956 days.
  EXPECT_EQ(scheduler_.preview(state, on_day(5)), (std::array<std::uint32_t, 4>{1, 1, 2, 8}));
}

TEST_F(SchedulerTest, EmptyLogGivesANewCard) {
  CardState state = scheduler_.derive_from(card_n(1), ReviewLog{}, std::nullopt);
  EXPECT_FALSE(state.stability);
  EXPECT_EQ(state.reviews, 0u);
}

TEST_F(SchedulerTest, AgainOnTheFirstAnswerIsNoLapseButLaterItIs) {
  answer(on_day(10), Rating::Again);
  CardState first = scheduler_.derive_from(card_n(1), log_, std::nullopt);
  EXPECT_EQ(first.reviews, 1u);
  EXPECT_EQ(first.lapses, 0u);
  // The first answer starts from no memory state with 0 elapsed days. Again then yields a one-day
  // interval, so the card is due on day 11.
  EXPECT_EQ(first.stability, model().next_states(std::nullopt, 0.9f, 0)->again.memory.stability);
  EXPECT_EQ(first.last_review_ms, on_day(10));
  EXPECT_EQ(first.due_day, 10 + 1);

  answer(on_day(13), Rating::Again);
  CardState second = scheduler_.derive_from(card_n(1), log_, std::nullopt);
  EXPECT_EQ(second.reviews, 2u);
  EXPECT_EQ(second.lapses, 1u);
  // The second answer is three study days later and continues from the first state. Its Again now
  // counts as a lapse.
  auto expected = model().next_states(fsrs::MemoryState{*first.stability, *first.difficulty}, 0.9f, 3);
  EXPECT_EQ(second.stability, expected->again.memory.stability);
}

TEST_F(SchedulerTest, SecondAnswerOnTheSameStudyDayHasZeroElapsedDays) {
  // 23:00 and, by the clock, the next day's 02:00 belong to one study day that starts at 04:00.
  answer(on_day(20, 19), Rating::Good);
  answer(on_day(20, 22), Rating::Hard);
  // derive_through replays only the answers up to the given key.
  CardState first = scheduler_.derive_through(card_n(1), log_, std::nullopt, EventKey{on_day(20, 19), {}});
  EXPECT_FALSE(first.stability);  // the bound lies before the first answer's id
  // The first answer's own key includes that answer, giving the state after it alone.
  first = scheduler_.derive_through(card_n(1), log_, std::nullopt,
                                    log_.for_card(card_n(1)).front()->key());
  CardState both = scheduler_.derive_from(card_n(1), log_, std::nullopt);
  // Both answers fall on study day 20, so the second one is replayed with 0 elapsed days.
  auto same_day = model().next_states(fsrs::MemoryState{*first.stability, *first.difficulty}, 0.9f, 0);
  EXPECT_EQ(both.stability, same_day->hard.memory.stability);
  EXPECT_EQ(both.difficulty, same_day->hard.memory.difficulty);
  EXPECT_EQ(both.due_day, 20 + whole_day_interval(same_day->hard.interval));
}

TEST_F(SchedulerTest, SeedWithoutLaterAnswersIsDueAfterTheGoodInterval) {
  // The seed's last review is at on_day(30), with 7 repetitions and 2 lapses. The 12.0f shows up
  // below as interval_days.
  auto seed = scheduler_.seed_from_sm2(on_day(30), 7, 2, 2.5f, 12.0f);
  ASSERT_TRUE(seed);
  EXPECT_EQ(seed->reps, 7u);
  EXPECT_EQ(seed->lapses, 2u);
  CardState state = scheduler_.derive_from(card_n(1), log_, seed);
  EXPECT_TRUE(state.from_seed);
  EXPECT_EQ(state.reviews, 7u);
  EXPECT_EQ(state.lapses, 2u);
  EXPECT_EQ(state.last_review_ms, on_day(30));
  EXPECT_EQ(state.interval_days, 12u);
  EXPECT_EQ(state.due_day, 30 + 12);
  // With no later answers the seed schedules day 42. At 23 hours into study day 41 the card is not
  // yet due; at the very start of day 42 it is.
  EXPECT_FALSE(state.is_due(scheduler_.config(), on_day(41, 23)));
  EXPECT_TRUE(state.is_due(scheduler_.config(), on_day(42, 0)));
}

TEST_F(SchedulerTest, AnswersInsideTheSeedHistoryAreSkipped) {
  auto seed = *scheduler_.seed_from_sm2(on_day(30), 4, 0, 2.5f, 12.0f);
  ReviewEvent at_seed = answer(on_day(30), Rating::Again);
  // Both answers are at or before the seed's time, so both are skipped. interval_after also gives
  // nothing for the skipped one.
  answer(on_day(29), Rating::Again);
  CardState only_seed = scheduler_.derive_from(card_n(1), log_, seed);
  EXPECT_EQ(only_seed.reviews, 4u);
  EXPECT_EQ(only_seed.lapses, 0u);
  EXPECT_EQ(scheduler_.interval_after(card_n(1), log_, seed, at_seed.at_ms, at_seed.id), std::nullopt);

  // One millisecond later, on the seed's own study day: replayed with zero elapsed days.
  ReviewEvent later = answer(on_day(30) + 1, Rating::Good);
  CardState state = scheduler_.derive_from(card_n(1), log_, seed);
  // Replay starts from the seed's memory state, with 0 elapsed days because the answer is on the
  // seed's study day.
  auto expected = model().next_states(fsrs::MemoryState{seed.stability, seed.difficulty}, 0.9f, 0);
  EXPECT_EQ(state.reviews, 5u);
  EXPECT_EQ(state.stability, expected->good.memory.stability);
  EXPECT_EQ(state.last_review_ms, later.at_ms);
  EXPECT_EQ(scheduler_.interval_after(card_n(1), log_, seed, later.at_ms, later.id),
            whole_day_interval(expected->good.interval));
}

TEST_F(SchedulerTest, ElapsedDaysAfterASeedCountFromItsStudyDay) {
  // The seed is at 03:00 UTC on calendar day 31, which is study day 30. The answer is at 05:00 UTC
  // on day 33, which is study day 33. Only 50 hours pass, yet 3 whole study days are counted.
  auto seed = *scheduler_.seed_from_sm2(on_day(30, 23), 4, 0, 2.5f, 12.0f);
  answer(on_day(33, 1), Rating::Easy);
  auto expected = model().next_states(fsrs::MemoryState{seed.stability, seed.difficulty}, 0.9f, 3);
  EXPECT_EQ(scheduler_.derive_from(card_n(1), log_, seed).stability, expected->easy.memory.stability);
}

TEST_F(SchedulerTest, IntervalAfterAnAnswerOfAnotherCardIsAbsent) {
  ReviewEvent other = answer(on_day(3), Rating::Good, 2);
  ReviewEvent mine = answer(on_day(3), Rating::Good, 1);
  // An event of another card, or a time that differs from the event's own, gives nothing.
  EXPECT_EQ(scheduler_.interval_after(card_n(1), log_, std::nullopt, other.at_ms, other.id), std::nullopt);
  EXPECT_EQ(scheduler_.interval_after(card_n(1), log_, std::nullopt, mine.at_ms + 1, mine.id), std::nullopt);
  // A first Good answer schedules 2 days.
  EXPECT_EQ(scheduler_.interval_after(card_n(1), log_, std::nullopt, mine.at_ms, mine.id), 2u);
}

TEST_F(SchedulerTest, IntervalAfterIsTheIntervalThatAnswerScheduled) {
  ReviewEvent first = answer(on_day(1), Rating::Good);
  answer(on_day(3), Rating::Good);
  answer(on_day(9), Rating::Again);
  // interval_after reports the interval its answer set, even after later answers. For the last
  // answer it equals the current interval_days.
  EXPECT_EQ(scheduler_.interval_after(card_n(1), log_, std::nullopt, first.at_ms, first.id), 2u);
  EXPECT_EQ(scheduler_.interval_after(card_n(1), log_, std::nullopt, on_day(9),
                                      log_.for_card(card_n(1)).back()->id),
            scheduler_.derive_from(card_n(1), log_, std::nullopt).interval_days);
}

// A seed the model cannot read (a non-finite stability) makes every later answer fail in the
// model: each still counts as a review, and nothing else changes.
TEST_F(SchedulerTest, AnswerTheModelRefusesCountsButChangesNothing) {
  // The seed has 3 repetitions, 1 lapse and a NaN stability.
  CardSeed seed{on_day(2), 3, 1, std::numeric_limits<float>::quiet_NaN(), 5.0f};
  answer(on_day(4), Rating::Again);
  answer(on_day(6), Rating::Good);
  CardState state = scheduler_.derive_from(card_n(1), log_, seed);
  // Both answers count, giving 3 + 2 = 5 reviews. Yet the Again adds no lapse and last_review_ms
  // stays at the seed's time. preview gives nothing because the model refuses this memory state.
  EXPECT_EQ(state.reviews, 5u);
  EXPECT_EQ(state.lapses, 1u);
  EXPECT_EQ(state.last_review_ms, on_day(2));
  EXPECT_EQ(state.interval_days, 1u);  // a NaN model interval is one day
  EXPECT_EQ(scheduler_.preview(state, on_day(6)), std::nullopt);
}

TEST_F(SchedulerTest, RatingOutsideOneToFourCountsButChangesNothing) {
  answer(on_day(1), Rating::Good);
  // A rating of 9 counts as a review, but the state stays as it was after the first answer,
  // including last_review_ms.
  answer(on_day(4), static_cast<Rating>(9));
  CardState state = scheduler_.derive_from(card_n(1), log_, std::nullopt);
  EXPECT_EQ(state.reviews, 2u);
  EXPECT_EQ(state.last_review_ms, on_day(1));
  EXPECT_EQ(state.stability, model().next_states(std::nullopt, 0.9f, 0)->good.memory.stability);
}

TEST_F(SchedulerTest, PreviewCountsDaysSinceTheLastReviewAndNeverFewerThanZero) {
  answer(on_day(50), Rating::Good);
  CardState state = scheduler_.derive_from(card_n(1), log_, std::nullopt);
  fsrs::MemoryState memory{*state.stability, *state.difficulty};
  auto intervals_at = [&](std::uint32_t elapsed) {
    auto next = *model().next_states(memory, 0.9f, elapsed);
    return std::array<std::uint32_t, 4>{
        whole_day_interval(next.again.interval), whole_day_interval(next.hard.interval),
        whole_day_interval(next.good.interval), whole_day_interval(next.easy.interval)};
  };
  // Elapsed days are study days since the last review: 60 − 50 = 10. A time before that review
  // gives 0, and a distance beyond uint32 is capped at UINT32_MAX.
  EXPECT_EQ(scheduler_.preview(state, on_day(60)), intervals_at(10));
  EXPECT_EQ(scheduler_.preview(state, on_day(40)), intervals_at(0));
  EXPECT_EQ(scheduler_.preview(state, i64_max), intervals_at(UINT32_MAX));
}

TEST_F(SchedulerTest, ExtremeTimesGiveDefinedStates) {
  answer(i64_min, Rating::Good);
  // The gap between these answers is capped the same way, and the second Again counts as a lapse.
  answer(i64_max, Rating::Again);
  CardState state = scheduler_.derive_from(card_n(1), log_, std::nullopt);
  EXPECT_EQ(state.reviews, 2u);
  EXPECT_EQ(state.lapses, 1u);
  EXPECT_EQ(state.last_review_ms, i64_max);
  ASSERT_TRUE(state.due_day);
  // The due day adds the interval to the day index of i64_max without overflowing.
  EXPECT_EQ(*state.due_day, scheduler_.config().day_index(i64_max) + *state.interval_days);
  EXPECT_TRUE(std::isfinite(*state.stability));
  EXPECT_FALSE(state.is_due(scheduler_.config(), i64_min));
}

TEST(Scheduler, RefusedParametersGiveTheModelsError) {
  SchedulerConfig config;
  // Two parameters are refused, and create passes on the model's error kind.
  config.parameters = std::vector<float>{1.0f, 2.0f};
  auto scheduler = Scheduler::create(config);
  ASSERT_FALSE(scheduler.has_value());
  EXPECT_EQ(scheduler.error(), fsrs::ErrorKind::InvalidParameters);
}

TEST(Scheduler, AnyRetentionAndOffsetAreAccepted) {
  SchedulerConfig config;
  config.desired_retention = std::numeric_limits<float>::quiet_NaN();
  // The retention and the offset are not checked, so even NaN and i64_min are accepted.
  config.day_start_offset_min = i64_min;
  auto scheduler = Scheduler::create(config);
  ASSERT_TRUE(scheduler.has_value());
  // A NaN retention gives NaN intervals, which count as one day.
  CardState fresh;
  EXPECT_EQ(scheduler->preview(fresh, 0), (std::array<std::uint32_t, 4>{1, 1, 1, 1}));
}

TEST(Scheduler, SeedFromSm2FailsWhereTheModelDoes) {
  auto scheduler = *Scheduler::create({});
  // An infinite last argument makes the model fail, so no seed comes back.
  EXPECT_EQ(scheduler.seed_from_sm2(0, 1, 0, 2.5f, std::numeric_limits<float>::infinity()), std::nullopt);
}

}  // namespace schedule_test
}  // namespace tessalo::core
