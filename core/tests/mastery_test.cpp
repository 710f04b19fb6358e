/*
 * Tests the mastery scores. A card's score comes from its answer history and an optional seed
 * interval, and a deck's score is the rounded mean of its card scores. The deck glance reads card
 * ids from strings, scores each one against a review log and a seed map, and reports the latest
 * answer time. All times are milliseconds, built from t0 plus steps of a day or an hour.
 */
#include "mastery.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessalo::core {
namespace mastery_test {

constexpr std::int64_t day = 86'400'000;
constexpr std::int64_t hour = 3'600'000;
constexpr std::int64_t t0 = 1'760'000'000'000;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using tessalo::test::PrintTo;

struct ScoreCase {
  const char* name;
  std::vector<AnswerPair> answers;
  std::optional<double> seed_interval;
  double expected;  // computed independently with Python's math.log
};

class CardScore : public testing::TestWithParam<ScoreCase> {};

// Only the last gap between answers counts, or the seed interval when there is just one answer; a
// last answer of Again scores 10 whatever came before.
TEST_P(CardScore, FollowsTheLastGap) {
  const ScoreCase& c = GetParam();
  EXPECT_NEAR(mastery::card_score(c.answers, c.seed_interval), c.expected, 1e-9);
}

constexpr Rating again = Rating::Again, hard = Rating::Hard, good = Rating::Good;

// The expected values fit 10 + 90·ln(1 + d)/ln 22 for a gap of d days, capped at 100: seven days
// gives 10 + 90·ln 8/ln 22 ≈ 70.55, and one hour gives ≈ 11.19. With no answers, a seed of 21 days
// gives 100, while a zero, negative, NaN or infinite seed gives 0. A NaN seed is ignored once
// there is an answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardScore,
    testing::Values(
        ScoreCase{"NoHistory", {}, std::nullopt, 0},
        ScoreCase{"SeedOfTwentyOneDaysOnly", {}, 21.0, 100},
        ScoreCase{"SeedOfZero", {}, 0.0, 0},
        ScoreCase{"NegativeSeed", {}, -3.0, 0},
        ScoreCase{"NanSeed", {}, nan, 0},
        ScoreCase{"InfiniteSeed", {}, inf, 0},
        ScoreCase{"NegativeInfiniteSeed", {}, -inf, 0},
        ScoreCase{"OneGoodAnswer", {{t0, good}}, std::nullopt, 10},
        ScoreCase{"OneGoodAnswerWithSeed", {{t0, good}}, 6.5, 68.66670373672238},
        ScoreCase{"OneGoodAnswerWithNanSeed", {{t0, good}}, nan, 10},
        ScoreCase{"OneAgainAnswerWithSeed", {{t0, again}}, 21.0, 10},
        ScoreCase{"LastAgainAfterLongGaps",
                  {{t0, good}, {t0 + 30 * day, good}, {t0 + 60 * day, again}}, 21.0, 10},
        ScoreCase{"TwelveHoursThenHard", {{t0, good}, {t0 + 12 * hour, hard}}, std::nullopt,
                  21.805680536702948},
        ScoreCase{"OneDay", {{t0, again}, {t0 + day, good}}, std::nullopt, 30.181944179581787},
        ScoreCase{"SevenDays", {{t0, good}, {t0 + 7 * day, good}}, std::nullopt,
                  70.54583253874537},
        ScoreCase{"FourteenDays", {{t0, good}, {t0 + 14 * day, good}}, std::nullopt,
                  88.84864791630417},
        ScoreCase{"TwentyOneDaysIsTheTop", {{t0, good}, {t0 + 21 * day, good}}, std::nullopt, 100},
        ScoreCase{"ThirtyDaysStaysAtTheTop", {{t0, good}, {t0 + 30 * day, good}}, std::nullopt,
                  100},
        ScoreCase{"OnlyTheLastGapCounts",
                  {{t0, good}, {t0 + 30 * day, good}, {t0 + 30 * day + hour, good}}, std::nullopt,
                  11.18858914500877},
        ScoreCase{"EqualTimes", {{t0, good}, {t0, good}}, 21.0, 10},
        ScoreCase{"ExtremeTimesDoNotOverflow",
                  {{std::numeric_limits<std::int64_t>::min(), good},
                   {std::numeric_limits<std::int64_t>::max(), good}},
                  std::nullopt, 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeckCase {
  const char* name;
  std::vector<double> scores;
  std::optional<std::uint8_t> expected;
};

class DeckScore : public testing::TestWithParam<DeckCase> {};

// The mean is rounded half up: 50.5 gives 51, 50.49 gives 50, and {10, 100} gives 55. An empty
// list gives nullopt.
TEST_P(DeckScore, IsTheRoundedMean) {
  EXPECT_EQ(mastery::deck_score(GetParam().scores), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckScore,
    testing::Values(DeckCase{"NoScores", {}, std::nullopt},
                    DeckCase{"FloorAndTop", {10, 100}, 55},
                    DeckCase{"SmallMeanRoundsDown", {0, 0, 1}, 0},
                    DeckCase{"HalfRoundsUp", {50.5}, 51},
                    DeckCase{"JustBelowHalfRoundsDown", {50.49}, 50},
                    DeckCase{"AllAtTheTop", {100, 100, 100}, 100},
                    DeckCase{"AllUntouched", {0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Deck glance over a real log

Uuid card_n(int n) {
  // Parses one fixed id and overwrites its last byte with n, so each n from 0 to 255 gives a
  // distinct card id.
  Uuid id = *Uuid::parse("00000000-0000-4000-8000-000000000000");
  id.bytes[15] = static_cast<std::uint8_t>(n);
  return id;
}

// Each test fills log_ and seeds_, then asks for a glance over card ids given as text, so id
// parsing is exercised as well.
class DeckGlanceTest : public testing::Test {
 protected:
  void answer(int card, std::int64_t at_ms, Rating rating) {
    // Every answer uses the same fixed extra arguments; only the card, time and rating vary.
    log_.append(ReviewEvent::make(card_n(card), at_ms, rating, 1000, Uuid::nil()));
  }
  DeckGlance glance(std::vector<std::string> ids) const {
    return mastery::deck_glance(log_, seeds_, ids);
  }
  static std::string text(int card) { return card_n(card).to_string(); }

  ReviewLog log_;
  SeedIntervals seeds_;
};

TEST_F(DeckGlanceTest, NoReadableIdsGiveNothing) {
  answer(1, t0, good);
  EXPECT_EQ(glance({}), (DeckGlance{std::nullopt, std::nullopt}));
  // A leading space makes an id unreadable, so no id here counts and both fields stay empty.
  EXPECT_EQ(glance({"deck", "", " " + text(1)}), (DeckGlance{std::nullopt, std::nullopt}));
}

TEST_F(DeckGlanceTest, NeverStudiedCardsScoreZeroWithoutATime) {
  EXPECT_EQ(glance({text(1), text(2)}), (DeckGlance{0, std::nullopt}));
}

TEST_F(DeckGlanceTest, SeedIntervalAloneGivesMasteryButNoTime) {
  seeds_[card_n(1)] = 21.0;
  EXPECT_EQ(glance({text(1)}), (DeckGlance{100, std::nullopt}));
}

TEST_F(DeckGlanceTest, LastStudiedIsTheLatestAnswerOfAnyCard) {
  answer(1, t0, good);
  answer(1, t0 + 30 * day, good);
  answer(2, t0 + 40 * day, again);
  answer(3, t0 + 50 * day, good);  // not in the deck
  // Card 1 scores 100 after a 30-day gap and card 2 scores 10 after Again, for a mean of 55. Card
  // 3's later answer does not move the time, and the order of ids does not matter.
  EXPECT_EQ(glance({text(1), text(2)}), (DeckGlance{55, t0 + 40 * day}));
  EXPECT_EQ(glance({text(2), text(1)}), (DeckGlance{55, t0 + 40 * day}));
}

TEST_F(DeckGlanceTest, RepeatedIdWeighsTwiceAndUnreadableIdsDoNotCount) {
  answer(1, t0, good);
  answer(1, t0 + 30 * day, good);  // 100
  answer(2, t0, again);            // 10
  EXPECT_EQ(glance({text(1), "nope", text(2)}), (DeckGlance{55, t0 + 30 * day}));
  // Listing card 1 twice gives the mean of 100, 100 and 10, which is 70.
  EXPECT_EQ(glance({text(1), text(1), text(2)}), (DeckGlance{70, t0 + 30 * day}));
}

TEST_F(DeckGlanceTest, AnswersOutweighTheSeedIntervalAndAnyIdFormReads) {
  seeds_[card_n(1)] = 21.0;
  answer(1, t0, good);
  answer(1, t0 + hour * 12, hard);
  std::string upper = "{" + text(1) + "}";
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The 12-hour gap scores about 21.81, which rounds to 22, instead of the seed's 100; braces and
  // upper case still parse as an id.
  EXPECT_EQ(glance({upper}), (DeckGlance{22, t0 + 12 * hour}));
}

}  // namespace mastery_test
}  // namespace tessalo::core
