/*
 * Tests the FSRS memory model: which parameter list lengths Model::create accepts, refusal of
 * non-finite parameters, clipping to bounds, validation of memory states, lookup by rating, the
 * interval-for-retention rule, and SM-2 conversion edge cases. Three agreement tests tie the
 * faster or wider paths to the plain float formulas. The templated formulas in double must match
 * the float model within a small tolerance. KeptWeights and next_states must match the plain path
 * to the bit.
 */
#include "fsrs/model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "fsrs/bounds.h"
#include "fsrs/formulas.h"
#include "RowNames.h"

namespace tessalo::core::fsrs {
namespace fsrs_model_test {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Copies the defaults, then cuts them to the requested length or pads with 0.5. Every list thus
// differs from the defaults only in length, and length 0 gives an empty list.
std::vector<float> defaults_of_length(std::size_t length) {
  std::vector<float> list(default_parameters().begin(), default_parameters().end());
  list.resize(length, 0.5f);
  return list;
}

using tessalo::test::PrintTo;

struct LengthCase {
  const char* name;
  std::size_t length;
  bool accepted;
};

class ParameterListLength : public ::testing::TestWithParam<LengthCase> {};

// Of the lengths tried, only 0, 17, 19 and 21 are accepted, and every refusal is reported as
// InvalidParameters.
TEST_P(ParameterListLength, OnlyKnownLengthsAreAccepted) {
  auto model = Model::create(defaults_of_length(GetParam().length));
  EXPECT_EQ(model.has_value(), GetParam().accepted);
  if (!model) {
    EXPECT_EQ(model.error(), ErrorKind::InvalidParameters);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ParameterListLength,
    ::testing::Values(LengthCase{"Empty", 0, true}, LengthCase{"One", 1, false},
                      LengthCase{"Sixteen", 16, false}, LengthCase{"Seventeen", 17, true},
                      LengthCase{"Eighteen", 18, false}, LengthCase{"Nineteen", 19, true},
                      LengthCase{"Twenty", 20, false}, LengthCase{"TwentyOne", 21, true},
                      LengthCase{"TwentyTwo", 22, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadValueCase {
  const char* name;
  std::size_t length;
  std::size_t index;
  float value;
};

class NonFiniteParameter : public ::testing::TestWithParam<BadValueCase> {};

// The bad value goes in at one index of an otherwise valid list of an accepted length, so
// non-finiteness is the only possible reason for refusal.
TEST_P(NonFiniteParameter, IsRefused) {
  auto list = defaults_of_length(GetParam().length);
  list[GetParam().index] = GetParam().value;
  auto model = Model::create(list);
  ASSERT_FALSE(model.has_value());
  EXPECT_EQ(model.error(), ErrorKind::InvalidParameters);
}

// Clipping would turn an infinity into a bound; it must be refused first.
INSTANTIATE_TEST_SUITE_P(
    Values, NonFiniteParameter,
    ::testing::Values(BadValueCase{"NanFirst", 21, 0, nan}, BadValueCase{"InfinityDecay", 21, 20, inf},
                      BadValueCase{"NegativeInfinity", 21, 7, -inf},
                      BadValueCase{"NanInShortList", 17, 5, nan},
                      BadValueCase{"InfinityInFsrs5List", 19, 18, inf}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list stands for the defaults; the first and last values are spot-checked.
TEST(Model, EmptyListMeansTheDefaults) {
  EXPECT_EQ(Model::create({})->parameters(), default_parameters());
  EXPECT_FLOAT_EQ(default_parameters()[0], 0.212f);
  EXPECT_FLOAT_EQ(default_parameters()[20], 0.1542f);
}

TEST(Model, ParametersOutsideTheirBoundsAreClipped) {
  std::vector<float> list = defaults_of_length(21);
  list[0] = 500;    // initial stability at most 100 days
  list[4] = -3;     // initial difficulty base at least 1
  list[17] = 9;     // short-term terms at most 2
  list[20] = 0.01f; // decay at least 0.1
  // Clipping happens during create, so parameters() already returns the bounded values.
  const Parameters w = Model::create(list)->parameters();
  EXPECT_EQ(w[0], 100.0f);
  EXPECT_EQ(w[4], 1.0f);
  EXPECT_EQ(w[17], 2.0f);
  EXPECT_EQ(w[20], 0.1f);
  // A value already within its bound passes through unchanged.
  EXPECT_EQ(w[1], list[1]);
}

TEST(Model, SeveralRelearningStepsLowerTheShortTermCeiling) {
  Parameters w = default_parameters();
  w[11] = 3.0f;  // a large post-lapse stability leaves little room for same-day growth
  w[17] = w[18] = 1.5f;
  // The second argument here is 3, compared with 1 below. At 3, index 17 must fall below 1.5 and
  // index 18 must equal it; at 1, the 1.5 survives.
  Parameters clipped = clip_parameters(w, 3);
  EXPECT_LT(clipped[17], 1.5f);
  EXPECT_EQ(clipped[17], clipped[18]);
  EXPECT_EQ(clip_parameters(w, 1)[17], 1.5f);
}

TEST(Model, NonFiniteMemoryStateIsInvalidInput) {
  auto model = *Model::create({});
  // A non-finite stability or difficulty, on either side, is refused as InvalidInput rather than
  // carried into the results.
  for (MemoryState state : {MemoryState{nan, 5}, MemoryState{5, inf}, MemoryState{-inf, 5}}) {
    auto next = model.next_states(state, 0.9f, 3);
    ASSERT_FALSE(next.has_value());
    EXPECT_EQ(next.error(), ErrorKind::InvalidInput);
  }
}

TEST(Model, RatingsOutsideOneToFourHaveNoOutcome) {
  // A missing state with elapsed 0 is a first review. for_rating returns a pointer into the
  // outcome for ratings 1 to 4 and null for anything else.
  auto next = *Model::create({})->next_states(std::nullopt, 0.9f, 0);
  EXPECT_EQ(next.for_rating(0), nullptr);
  EXPECT_EQ(next.for_rating(5), nullptr);
  EXPECT_EQ(next.for_rating(-1), nullptr);
  EXPECT_EQ(next.for_rating(1), &next.again);
  EXPECT_EQ(next.for_rating(4), &next.easy);
}

TEST(Model, AtNinetyPercentTheIntervalIsTheStability) {
  auto model = *Model::create({});
  // At 0.9 retention the interval equals the stability within a relative 1e-5. Asking for higher
  // retention shortens it, and lower retention lengthens it.
  for (float s : {0.5f, 3.0f, 120.0f, 36500.0f}) EXPECT_NEAR(model.next_interval(s, 0.9f), s, s * 1e-5);
  EXPECT_LT(model.next_interval(10, 0.95f), 10);
  EXPECT_GT(model.next_interval(10, 0.8f), 10);
}

struct Sm2Case {
  const char* name;
  float ease;
  float interval;
  float retention;
  // An absent expected value means the conversion must be refused as InvalidInput.
  std::optional<MemoryState> expected;
};

class Sm2Conversion : public ::testing::TestWithParam<Sm2Case> {};

TEST_P(Sm2Conversion, EdgeInputs) {
  auto memory = Model::create({})->memory_state_from_sm2(GetParam().ease, GetParam().interval,
                                                         GetParam().retention);
  if (!GetParam().expected) {
    ASSERT_FALSE(memory.has_value());
    EXPECT_EQ(memory.error(), ErrorKind::InvalidInput);
    return;
  }
  ASSERT_TRUE(memory.has_value());
  EXPECT_FLOAT_EQ(memory->stability, GetParam().expected->stability);
  EXPECT_FLOAT_EQ(memory->difficulty, GetParam().expected->difficulty);
}

// Retention 1 and a non-finite ease or infinite interval are refused. A zero, negative or NaN
// interval falls back to stability_min with difficulty 10. A huge finite interval keeps its
// stability and gets difficulty 1.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Sm2Conversion,
    ::testing::Values(
        Sm2Case{"RetentionOfOne", 2.5f, 10, 1.0f, std::nullopt},
        Sm2Case{"NanEase", nan, 10, 0.9f, std::nullopt},
        Sm2Case{"InfiniteInterval", 2.5f, inf, 0.9f, std::nullopt},
        Sm2Case{"ZeroIntervalIsTheSmallestStability", 0, 0, 0.9f, MemoryState{stability_min, 10}},
        Sm2Case{"NegativeInterval", 2.5f, -5, 0.9f, MemoryState{stability_min, 10}},
        Sm2Case{"NanIntervalIsTheSmallestStability", 2.5f, nan, 0.9f, MemoryState{stability_min, 10}},
        Sm2Case{"HugeIntervalKeepsItsStability", 2.5f, 1e30f, 0.9f, MemoryState{1e30f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The formulas are templates so that training can run them on other number types; in double
// precision they must give what the float model gives.
TEST(Formulas, DoublePrecisionAgreesWithTheFloatModel) {
  auto model = *Model::create({});
  // Widens the model's clipped float parameters to double, so both paths start from the same
  // values.
  std::array<double, parameter_count> wide{};
  for (std::size_t i = 0; i < parameter_count; ++i) wide[i] = model.parameters()[i];
  Weights<double> w(wide);
  const MemoryState start{7.5f, 6.25f};
  // Elapsed days of 0, 4 and 40 cover a same-day review and two different gaps.
  for (std::uint32_t elapsed : {0u, 4u, 40u}) {
    auto next = *model.next_states(start, 0.9f, elapsed);
    for (int rating = 1; rating <= 4; ++rating) {
      Memory<double> m = next_memory(w, Memory<double>{start.stability, start.difficulty},
                                     static_cast<double>(elapsed), rating);
      const ItemState& expected = *next.for_rating(rating);
      EXPECT_NEAR(m.stability, expected.memory.stability, 1e-5 * expected.memory.stability);
      EXPECT_NEAR(m.difficulty, expected.memory.difficulty, 1e-5 * expected.memory.difficulty);
    }
  }
}


// Kept weights answer from what they worked out once; every result must be the plain formulas'
// to the bit, for the retention they keep, another one and NaN.
TEST(KeptWeights, GiveThePlainFormulasResultsBitForBit) {
  const Parameters& w = default_parameters();
  const KeptWeights kept(w, 0.9f);
  const Weights<float>& plain = kept.plain();
  // Compares bit patterns rather than values, so +0 and -0 differ, and two NaNs match only if
  // their bits match.
  const auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
  // Retention 0.9 is the one the kept weights were built for; 0.85 and NaN are not, and must still
  // give the plain results.
  for (float retention : {0.9f, 0.85f, std::numeric_limits<float>::quiet_NaN()}) {
    for (float stability : {0.0f, 0.01f, 2.5f, 40.0f, 36500.0f}) {
      SCOPED_TRACE(testing::Message() << "retention " << retention << ", stability " << stability);
      EXPECT_TRUE(same(interval_for_retention(kept, stability, retention),
                       interval_for_retention(plain, stability, retention)));
    }
  }
  // Ratings 0 and 5 are tried only for init_difficulty; the memory formulas are checked just for
  // ratings 1 to 4.
  for (int rating = 0; rating <= 5; ++rating) {
    EXPECT_TRUE(same(init_difficulty(kept, rating), init_difficulty(plain, rating))) << rating;
    if (rating < 1 || rating > 4) continue;
    const Memory<float> first = initial_memory(kept, rating), expected_first = initial_memory(plain, rating);
    EXPECT_TRUE(same(first.stability, expected_first.stability) && same(first.difficulty, expected_first.difficulty));
    for (float elapsed : {0.0f, 1.0f, 7.0f, 400.0f}) {
      for (const Memory<float> memory : {Memory<float>{0.5f, 9.5f}, Memory<float>{12.0f, 5.0f}, Memory<float>{900.0f, 1.0f}}) {
        const Memory<float> got = next_memory(kept, memory, elapsed, rating);
        const Memory<float> expected = next_memory(plain, memory, elapsed, rating);
        SCOPED_TRACE(testing::Message() << "rating " << rating << ", elapsed " << elapsed << ", s " << memory.stability);
        EXPECT_TRUE(same(got.stability, expected.stability));
        EXPECT_TRUE(same(got.difficulty, expected.difficulty));
      }
    }
  }
}

// A preview works out what the ratings share once; each outcome must still be next_state's to the
// bit, and a state the model refuses must be refused the same way.
TEST(ModelNextStates, AreEachRatingsNextStateBitForBit) {
  const Model model = *Model::create({}, 0.9f);
  const auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
  const float inf = std::numeric_limits<float>::infinity();
  // The states include a first review, ordinary states, a zero state and an infinite stability, so
  // both accepted and refused inputs are covered.
  const std::optional<MemoryState> states[] = {std::nullopt, MemoryState{0.5f, 9.5f}, MemoryState{12.0f, 5.0f},
                                               MemoryState{36500.0f, 1.0f}, MemoryState{0.0f, 0.0f},
                                               MemoryState{inf, 5.0f}};
  for (const std::optional<MemoryState>& state : states) {
    // An elapsed of 4,000,000,000 days fits in uint32 and tests very long gaps.
    for (std::uint32_t elapsed : {0u, 1u, 30u, 4000000000u}) {
      for (float retention : {0.9f, 0.7f}) {
        SCOPED_TRACE(testing::Message() << "state " << (state ? state->stability : -1.0f) << ", elapsed " << elapsed
                                        << ", retention " << retention);
        const auto all = model.next_states(state, retention, elapsed);
        bool every_one = true;
        for (int rating = 1; rating <= 4; ++rating) {
          const auto one = model.next_state(state, retention, elapsed, rating);
          every_one = every_one && one.has_value();
          // A pair is compared only when both calls succeeded; whether they succeed together is
          // checked after the loop.
          if (!one || !all) continue;
          const ItemState& got = *all->for_rating(rating);
          EXPECT_TRUE(same(got.memory.stability, one->memory.stability) && same(got.memory.difficulty, one->memory.difficulty) &&
                      same(got.interval, one->interval))
              << rating;
        }
        // The batch preview must succeed exactly when all four single-rating calls do.
        EXPECT_EQ(all.has_value(), every_one);
      }
    }
  }
}

}  // namespace fsrs_model_test
}  // namespace tessalo::core::fsrs
