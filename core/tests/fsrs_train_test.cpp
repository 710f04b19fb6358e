/*
 * Checks the FSRS trainer against a reference trainer and against its own input rules. A simulated
 * learner's log is loaded once from CSV and JSON test data and provides training items, held-out
 * items and the reference's fitted parameters; tests use it to compare held-out loss, to require
 * the same result on any thread count and to keep the fit within bounds. Other tests give train
 * hand-built items to check how it treats malformed, same-day, empty and extreme input. The rest
 * check the tape's gradient against central differences, and initial-stability smoothing and
 * first-interval screening on their own. Each TrainingItem is a list of {rating, elapsed days}
 * pairs, starting with the card's first answer at zero days.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../../testing/fit/review_csv.h"
#include "fsrs/bounds.h"
#include "fsrs/initial_stability.h"
#include "fsrs/loss.h"
#include "fsrs/screening.h"
#include "fsrs/tape.h"
#include "fsrs/train.h"
#include "optimize.h"
#include "RowNames.h"
#include "build_paths.h"

namespace tessalo::core::fsrs {
namespace fsrs_train_test {

// Directory holding train.csv, heldout.csv, reference.json and initial_stability.json.
const std::string fit_data = std::string(tessalo_core_test_data) + "/fit";

// A simulated learner's log, split by card into answers to fit on and held-out answers, with the
// reference trainer's fit of the former. Written in bench/fit by
//   node generate.mjs --answers 10000 --seed 7 --runs 3 --out ../../core/tests/data/fit
struct SimulatedLog {
  // Items and card numbers built from train.csv by optimize::training_set.
  optimize::TrainingSet training;
  // Only the held-out items are kept; their card numbers are not used.
  std::vector<TrainingItem> held_out;
  // The reference's fitted parameters: the first parameter_count values of its list.
  Parameters reference{};

  // Loaded on first use and shared by every test in the process, so the CSV files are read once; a
  // missing file throws from the first test that asks.
  static const SimulatedLog& get() {
    static const SimulatedLog loaded = load();
    return loaded;
  }

 private:
  static SimulatedLog load() {
    std::ifstream file(fit_data + "/reference.json");
    auto train_log = testing::read_review_csv(fit_data + "/train.csv");
    auto held_out_log = testing::read_review_csv(fit_data + "/heldout.csv");
    if (!file || !train_log || !held_out_log) throw std::runtime_error("missing " + fit_data);
    const auto reference = nlohmann::json::parse(file);
    // Only the day-start offset is taken from reference.json, and both item sets are built with
    // it.
    SchedulerConfig config;
    config.day_start_offset_min = reference.at("day_start_offset_min").get<std::int64_t>();
    SimulatedLog log;
    log.training = optimize::training_set(*train_log, config);
    log.held_out = optimize::training_set(*held_out_log, config).items;
    const auto listed = reference.at("reference_parameters").get<std::vector<float>>();
    // Copies exactly parameter_count values, so reference.json must list at least that many.
    std::copy_n(listed.begin(), parameter_count, log.reference.begin());
    return log;
  }
};

TEST(Training, HeldOutLossIsWithinHalfAPercentOfTheReferenceFit) {
  const auto& log = SimulatedLog::get();
  auto fitted = train(log.training.items, log.training.card_numbers);
  ASSERT_TRUE(fitted) << name(fitted.error());
  const double ours = mean_log_loss(*fitted, log.held_out);
  const double reference = mean_log_loss(log.reference, log.held_out);
  // Half a percent above the reference is allowed: a reference loss of 0.3 lets ours reach 0.3015.
  EXPECT_LE(ours, reference * 1.005) << "reference " << reference;
  // And the fit learnt something: better than the parameters it started from.
  EXPECT_LT(ours, mean_log_loss(default_parameter_values, log.held_out));
}

// Compared with exact equality, so the fitted parameters must not depend on how the work is split
// among threads.
TEST(Training, SameItemsGiveTheSameParametersOnAnyNumberOfThreads) {
  const auto& log = SimulatedLog::get();
  auto one = train(log.training.items, log.training.card_numbers, {.threads = 1});
  ASSERT_TRUE(one);
  for (std::size_t threads : {1u, 3u, 8u}) {
    auto again = train(log.training.items, log.training.card_numbers, {.threads = threads});
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *one) << threads << " threads";
  }
}

TEST(Training, FittedParametersLieInsideTheModelsBounds) {
  const auto& log = SimulatedLog::get();
  auto fitted = train(log.training.items, {});
  ASSERT_TRUE(fitted);
  // Clipping leaves in-bounds values as they are, so equality holds only when every fitted value
  // is already inside the bounds.
  EXPECT_EQ(clip_parameters(*fitted, 1), *fitted);
}

TEST(Training, ScreeningAndInitialStabilitiesAgreeWithTheReference) {
  // Item sets on which the reference stops before its main fit: its result is the screening of
  // the items and the first answer's stabilities alone (bench/fit/initial_vectors.mjs).
  std::ifstream file(fit_data + "/initial_stability.json");
  ASSERT_TRUE(file);
  // Each set has a name, items given as lists of [rating, elapsed days] pairs, and the reference's
  // parameters for them.
  for (const auto& set : nlohmann::json::parse(file)) {
    SCOPED_TRACE(set.at("name").get<std::string>());
    std::vector<TrainingItem> items;
    for (const auto& reviews : set.at("items")) {
      TrainingItem& item = items.emplace_back();
      for (const auto& review : reviews) {
        item.push_back({review.at(0).get<std::uint32_t>(), review.at(1).get<std::uint32_t>()});
      }
    }
    const auto expected = set.at("parameters").get<std::vector<float>>();
    auto fitted = train(items, {});
    ASSERT_TRUE(fitted) << name(fitted.error());
    for (std::size_t i = 0; i < parameter_count; ++i) {
      // Absolute tolerance 1e-4 for expected values up to 1 and relative beyond: an expected 10.9
      // allows 0.00109.
      EXPECT_NEAR((*fitted)[i], expected[i], 1e-4 * std::max(1.0f, expected[i])) << i;
    }
  }
}

// Items whose last answer each card gives a day after the first, recalled or not, in turn.
std::vector<TrainingItem> simple_items(std::size_t count, std::uint32_t first_rating = 3) {
  std::vector<TrainingItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    // Gaps cycle through 1 to 5 days: item 4 gets 5 days, item 5 gets 1.
    const std::uint32_t elapsed = 1 + static_cast<std::uint32_t>(i % 5);
    // Every fourth item's second answer is rating 1, the others rating 3, so the fit sees both
    // forgetting and recall.
    items.push_back({{first_rating, 0}, {i % 4 == 0 ? 1u : 3u, elapsed}});
  }
  return items;
}

using tessalo::test::PrintTo;

// One malformed addition: its name labels the instance, its items are appended to 100 valid ones
// and its card_ids go to train.
struct MalformedCase {
  const char* name;
  std::vector<TrainingItem> items;
  std::vector<std::int64_t> card_ids;
};

class TrainingRefuses : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(TrainingRefuses, MalformedInputAsInvalidInput) {
  std::vector<TrainingItem> items = simple_items(100);
  items.insert(items.end(), GetParam().items.begin(), GetParam().items.end());
  std::vector<std::int64_t> card_ids = GetParam().card_ids;
  // A single-element card_ids is only a marker, widened to one fewer than the item count: 100
  // items get 99 card numbers. Other cases pass an empty list.
  if (card_ids.size() == 1) card_ids.resize(items.size() - 1, 0);  // one number short
  auto fitted = train(items, card_ids);
  ASSERT_FALSE(fitted);
  EXPECT_EQ(fitted.error(), ErrorKind::InvalidInput);
}

// Each case breaks one rule: a rating outside 1 to 4, an item with one answer or none, or a
// card-number count that does not match the items.
INSTANTIATE_TEST_SUITE_P(Cases, TrainingRefuses,
                         ::testing::Values(MalformedCase{"RatingZero", {{{3, 0}, {0, 2}}}, {}},
                                           MalformedCase{"RatingFive", {{{5, 0}, {3, 2}}}, {}},
                                           MalformedCase{"SingleReview", {{{3, 4}}}, {}},
                                           MalformedCase{"EmptyItem", {{}}, {}},
                                           MalformedCase{"CardNumbersDoNotMatchItems", {}, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Training, ItemsWithoutADayBetweenAnswersAreLeftOut) {
  std::vector<TrainingItem> items = simple_items(300);
  const auto without = train(items, {});
  // Every answer after the first comes zero days later, and the fit with these 300 items must
  // equal, bit for bit, the fit without them.
  for (std::size_t i = 0; i < 300; ++i) items.push_back({{1, 0}, {3, 0}, {i % 3 ? 3u : 1u, 0}});
  const auto with = train(items, {});
  ASSERT_TRUE(without);
  ASSERT_TRUE(with);
  EXPECT_EQ(*with, *without);
}

// Input with no gap of a day yields the default parameters and not an error.
TEST(Training, OnlySameDayAnswersGiveTheDefaults) {
  std::vector<TrainingItem> items(500, TrainingItem{{3, 0}, {3, 0}});
  auto fitted = train(items, {});
  ASSERT_TRUE(fitted);
  EXPECT_EQ(*fitted, default_parameter_values);
}

TEST(Training, NoItemsGiveTheDefaults) {
  // Empty input is not an error either: the defaults come back.
  auto fitted = train({}, {});
  ASSERT_TRUE(fitted);
  EXPECT_EQ(*fitted, default_parameter_values);
}

TEST(Training, NoItemWithOneLongTermReviewIsNotEnoughData) {
  // Every item has two later answers, two and five days after the previous one; train reports
  // NotEnoughData here, unlike the same-day and empty cases above.
  std::vector<TrainingItem> items(300, TrainingItem{{3, 0}, {3, 2}, {3, 5}});
  auto fitted = train(items, {});
  ASSERT_FALSE(fitted);
  EXPECT_EQ(fitted.error(), ErrorKind::NotEnoughData);
}

TEST(Training, ExtremeHistoriesStayFinite) {
  std::vector<TrainingItem> items = simple_items(400);
  TrainingItem endless{{4, 0}};
  // A 301-answer history whose even answers come about four billion days later and odd ones the
  // same day, with rating 1 every seventh answer and 3 otherwise.
  for (int i = 0; i < 300; ++i) endless.push_back({i % 7 ? 3u : 1u, i % 2 ? 0u : 4'000'000'000u});
  // Prefixes of lengths 3, 40, 77 and on to 299 become separate items.
  for (std::size_t length = 3; length <= endless.size(); length += 37) {
    items.emplace_back(endless.begin(), endless.begin() + static_cast<std::ptrdiff_t>(length));
  }
  // Items made only of rating-1 answers, all but one on the same day.
  for (int i = 0; i < 100; ++i) items.push_back({{1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 0}});
  auto fitted = train(items, {});
  ASSERT_TRUE(fitted) << name(fitted.error());
  for (float w : *fitted) EXPECT_TRUE(std::isfinite(w));
}

// The loss's derivative by one parameter, by central differences in double precision.
double numeric_derivative(const Parameters& w, const TrainingItem& item, std::size_t index) {
  // Recomputes the predicted recall in double precision with one parameter moved by delta.
  auto recall_with = [&](double delta) {
    std::array<double, parameter_count> shifted;
    std::copy(w.begin(), w.end(), shifted.begin());
    shifted[index] += delta;
    return predicted_recall(Weights<double>(shifted), std::span(item));
  };
  // The step grows with the parameter: 1e-4 for magnitudes up to 1, 2.5e-4 for a value of 2.5.
  const double h = 1e-4 * std::max(1.0, std::fabs(static_cast<double>(w[index])));
  return (recall_with(h) - recall_with(-h)) / (2 * h);
}

TEST(Tape, GradientMatchesFiniteDifferences) {
  const std::vector<TrainingItem> items = {
      {{3, 0}, {3, 3}},
      {{1, 0}, {3, 0}, {3, 2}, {1, 9}, {2, 0}, {3, 4}},
      {{4, 0}, {2, 5}, {4, 20}, {3, 1}},
  };
  Parameters w = default_parameter_values;
  w[17] = 0.9f;  // so that same-day answers raise stability and carry a gradient
  // The parameters are put on the tape once and it is rewound before each item, with each gradient
  // collected into a fresh zeroed array, so each item is compared alone.
  Tape tape;
  const Weights<Tracked> tracked = tape.start(w);
  for (const auto& item : items) {
    tape.rewind();
    std::array<double, parameter_count> gradient{};
    tape.add_gradient(predicted_recall(tracked, std::span(item)), 1.0, gradient);
    for (std::size_t i = 0; i < parameter_count; ++i) {
      const double expected = numeric_derivative(w, item, i);
      // Absolute tolerance 2e-3 up to a magnitude of 1, relative beyond.
      EXPECT_NEAR(gradient[i], expected, 2e-3 * std::max(1.0, std::fabs(expected)))
          << "parameter " << i << " of item with " << item.size() << " reviews";
    }
  }
}

TEST(InitialStability, SmoothingOrdersAndFillsRatings) {
  // Values of the reference trainer's own tests.
  auto filled = smooth_and_fill({0.4f, std::nullopt, 2.3f, 10.9f}, {0, 1, 1, 1, 1});
  ASSERT_TRUE(filled);
  EXPECT_EQ(*filled, (InitialStabilities{0.4f, 1.1227008f, 2.3f, 10.9f}));
  auto from_one =
      smooth_and_fill({std::nullopt, 0.35f, std::nullopt, std::nullopt}, {0, 0, 1, 0, 0});
  ASSERT_TRUE(from_one);
  const InitialStabilities expected{0.05738148f, 0.35f, 0.6242943f, 2.2453482f};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*from_one)[i], expected[i], 1e-6);
}

TEST(InitialStability, RatingsOutOfOrderFollowTheBetterKnownOne) {
  auto smoothed = smooth_and_fill({5.0f, 1.0f, 3.0f, 9.0f}, {0, 10, 40, 50, 5});
  ASSERT_TRUE(smoothed);
  EXPECT_EQ((*smoothed)[0], 1.0f);  // Hard has more cards, so Again comes down to it
}

TEST(InitialStability, NoRatingIsNotEnoughData) {
  // With empty counts no rating has any cards, and NotEnoughData is returned.
  auto nothing = smooth_and_fill({1.0f, 2.0f, 3.0f, 4.0f}, {});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), ErrorKind::NotEnoughData);
}

TEST(Screening, RareAndVeryLongFirstIntervalsAreLeftOut) {
  std::vector<TrainingItem> items;
  for (int i = 0; i < 200; ++i) items.push_back({{3, 0}, {3, 2}});
  for (int i = 0; i < 100; ++i) items.push_back({{3, 0}, {3, 4}});
  for (int i = 0; i < 2; ++i) items.push_back({{3, 0}, {3, 9}});     // rare
  for (int i = 0; i < 30; ++i) items.push_back({{3, 0}, {3, 150}});  // beyond 100 days
  items.push_back({{3, 0}, {3, 9}, {3, 20}});  // later review of a card in the rare group
  items.push_back({{3, 0}, {3, 2}, {3, 20}});
  std::vector<const TrainingItem*> pointers;
  for (const auto& item : items) pointers.push_back(&item);
  const ScreenedItems screened = screen_items(pointers);
  // The 300 items with first intervals of 2 and 4 days feed initialization; the 9-day group of two
  // items and the 150-day group are left out.
  EXPECT_EQ(screened.initialization.size(), 300u);
  ASSERT_EQ(screened.training.size(), 301u);
  // The three-answer item that starts with a 2-day interval is kept for training and stays last;
  // the one starting in the rare 9-day group is not kept.
  EXPECT_EQ(screened.training.back(), &items.back());
}

}  // namespace fsrs_train_test
}  // namespace tessalo::core::fsrs
