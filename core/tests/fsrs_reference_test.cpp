// Agreement with the reference FSRS-6 implementation, through vectors it wrote
// (testing/reference/fsrs/generate.mjs). Values agree to 32-bit float precision.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fsrs/model.h"
#include "schedule.h"
#include "build_paths.h"

namespace tessalo::core {
namespace fsrs_reference_test {

using nlohmann::json;

// Relative tolerance used by close: a difference may be up to this fraction of the larger
// magnitude, so for values near 100 anything within 0.001 passes.
constexpr double tolerance = 1e-5;

// Parses each named vector file from the test data directory once and keeps it for the rest of the
// process; later calls with the same name return the cached JSON. A file that cannot be opened
// throws instead of giving empty vectors.
const json& vectors(const std::string& name) {
  static std::map<std::string, json> loaded;
  auto [place, fresh] = loaded.try_emplace(name);
  if (fresh) {
    std::ifstream file(std::string(tessalo_core_test_data) + "/fsrs/" + name);
    if (!file) throw std::runtime_error("missing reference vectors " + name);
    place->second = json::parse(file);
  }
  return place->second;
}

// The parameter list of the set at this position in a file's meta block; at() throws if the
// position or a key is absent.
std::vector<float> parameter_list(const json& meta, std::size_t set) {
  return meta.at("parameter_sets").at(set).at("parameters").get<std::vector<float>>();
}

::testing::AssertionResult close(double actual, double expected) {
  // Measured against the larger magnitude, so a swapped actual and expected give the same verdict:
  // actual 2.00001 against 2.0 differs by 1e-5, within 1e-5 × 2.00001. When both are zero the
  // scale is zero and only an exact match passes.
  double scale = std::max(std::fabs(actual), std::fabs(expected));
  if (std::fabs(actual - expected) <= tolerance * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from the reference " << expected;
}

// A parameter set in the reference files: its position, which selects rows, and its name, which
// labels the test instance.
struct ParameterSet {
  std::size_t index;
  std::string name;
};

// Lets gtest print the parameter by its name rather than as raw bytes.
void PrintTo(const ParameterSet& set, std::ostream* out) { *out << set.name; }

// The list comes from next_states.json alone, so every instance of all three tests, including
// those reading sm2.json and replays.json, takes its set positions from this file.
std::vector<ParameterSet> parameter_sets() {
  std::vector<ParameterSet> sets;
  const json& meta = vectors("next_states.json").at("meta");
  for (std::size_t i = 0; i < meta.at("parameter_sets").size(); ++i) {
    sets.push_back({i, meta.at("parameter_sets").at(i).at("name").get<std::string>()});
  }
  return sets;
}

// Each instance is named after its set, so set names must be valid gtest names.
std::string set_name(const ::testing::TestParamInfo<ParameterSet>& info) { return info.param.name; }

class ReferenceParameters : public ::testing::TestWithParam<ParameterSet> {
 protected:
  // Builds the model from the current set's parameters; a list that create rejects is reported as
  // a test failure.
  fsrs::Model model(const json& meta) const {
    auto model = fsrs::Model::create(parameter_list(meta, GetParam().index));
    EXPECT_TRUE(model.has_value());
    return *model;
  }
};

// Each row holds the set position, a stability and difficulty (null for a card with no memory
// yet), the days elapsed, the expected stability and difficulty for ratings 1 to 4, and, for each
// retention, the expected interval for each rating.
TEST_P(ReferenceParameters, NextStatesAgreeOverTheStateGrid) {
  const json& file = vectors("next_states.json");
  const fsrs::Model m = model(file.at("meta"));
  const auto retentions = file.at("meta").at("retentions").get<std::vector<float>>();
  std::size_t checked = 0;
  for (const json& row : file.at("rows")) {
    if (row.at(0).get<std::size_t>() != GetParam().index) continue;
    std::optional<fsrs::MemoryState> current;
    // A null stability column gives next_states an empty optional, the case of a card not yet
    // answered.
    if (!row.at(1).is_null()) current = fsrs::MemoryState{row.at(1).get<float>(), row.at(2).get<float>()};
    const auto elapsed = row.at(3).get<std::uint32_t>();
    const auto memory = row.at(4).get<std::vector<double>>();
    // The expected memory is the same for every retention; only the intervals, read per retention
    // from the row, change.
    for (std::size_t r = 0; r < retentions.size(); ++r) {
      SCOPED_TRACE(row.dump() + " at retention " + std::to_string(retentions[r]));
      auto next = m.next_states(current, retentions[r], elapsed);
      ASSERT_TRUE(next.has_value());
      for (int rating = 1; rating <= 4; ++rating) {
        const fsrs::ItemState& outcome = *next->for_rating(rating);
        // Ratings 1 to 4 map to slots 0 to 3; memory holds pairs, so rating 3 reads stability at 4
        // and difficulty at 5.
        const auto i = static_cast<std::size_t>(rating - 1);
        EXPECT_TRUE(close(outcome.memory.stability, memory[2 * i])) << "rating " << rating;
        EXPECT_TRUE(close(outcome.memory.difficulty, memory[2 * i + 1])) << "rating " << rating;
        EXPECT_TRUE(close(outcome.interval, row.at(5).at(r).at(i).get<double>())) << "rating " << rating;
      }
    }
    ++checked;
  }
  // Without this, a set with no rows in the file would pass without checking anything.
  EXPECT_GT(checked, 0u);
}

// Each row holds the set position, the two values passed to memory_state_from_sm2 and the expected
// stability and difficulty; the retention is always 0.9.
TEST_P(ReferenceParameters, MemoryStateFromSm2Agrees) {
  const json& file = vectors("sm2.json");
  const fsrs::Model m = model(file.at("meta"));
  for (const json& row : file.at("rows")) {
    if (row.at(0).get<std::size_t>() != GetParam().index) continue;
    SCOPED_TRACE(row.dump());
    auto memory = m.memory_state_from_sm2(row.at(1).get<float>(), row.at(2).get<float>(), 0.9f);
    ASSERT_TRUE(memory.has_value());
    EXPECT_TRUE(close(memory->stability, row.at(3).get<double>()));
    EXPECT_TRUE(close(memory->difficulty, row.at(4).get<double>()));
  }
}

// Ids differ only in the last byte, set from n cut to eight bits.
Uuid card_of(std::size_t n) {
  Uuid id = *Uuid::parse("5e1f0000-0000-4000-8000-000000000000");
  id.bytes[15] = static_cast<std::uint8_t>(n);
  return id;
}

// Each card's history is replayed by the scheduler up to every one of its events in turn, and
// the state after each must be the one the reference model leads to.
TEST_P(ReferenceParameters, ReplayedHistoriesAgreeAfterEveryAnswer) {
  const json& file = vectors("replays.json");
  std::size_t cards = 0;
  for (std::size_t n = 0; n < file.at("cards").size(); ++n) {
    const json& history = file.at("cards").at(n);
    if (history.at("set").get<std::size_t>() != GetParam().index) continue;
    SCOPED_TRACE("card " + std::to_string(n));
    ++cards;
    // Each history carries its own day-start offset and retention, so each card gets its own
    // scheduler.
    SchedulerConfig config;
    config.parameters = parameter_list(file.at("meta"), GetParam().index);
    config.day_start_offset_min = history.at("offset_min").get<std::int64_t>();
    config.desired_retention = history.at("retention").get<float>();
    auto scheduler = Scheduler::create(config);
    ASSERT_TRUE(scheduler.has_value());

    std::optional<CardSeed> seed;
    // A null seed means the history starts with no earlier state; otherwise the card starts from
    // an SM-2 seed built from its last review time, counts, ease and interval.
    if (!history.at("seed").is_null()) {
      const json& s = history.at("seed");
      seed = scheduler->seed_from_sm2(s.at("last_reviewed_ms").get<std::int64_t>(),
                                      s.at("reps").get<std::uint64_t>(), s.at("lapses").get<std::uint64_t>(),
                                      s.at("ease").get<float>(), s.at("interval").get<float>());
      ASSERT_TRUE(seed.has_value());
    }

    const Uuid card = card_of(n);
    ReviewLog log;
    std::vector<EventKey> keys;
    // Each event is a pair of time in milliseconds and rating; every answer gets a duration of
    // 1000 and a nil device id.
    for (const json& e : history.at("events")) {
      auto event = ReviewEvent::make(card, e.at(0).get<std::int64_t>(),
                                     static_cast<Rating>(e.at(1).get<int>()), 1000, Uuid::nil());
      log.append(event);
      // Another card's answers in the same log change nothing for this one.
      log.append(ReviewEvent::make(card_of(200), event.at_ms, Rating::Again, 1000, Uuid::nil()));
      keys.push_back(event.key());
    }

    // steps[i] holds the stability, difficulty, interval in days, due day, review count and lapse
    // count after event i.
    const json& steps = history.at("steps");
    ASSERT_EQ(steps.size(), keys.size());
    CardState state;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE("after event " + std::to_string(i) + ": " + steps.at(i).dump());
      const json& step = steps.at(i);
      // Each step replays the log from the start through keys[i], so a wrong step does not carry
      // into the next.
      state = scheduler->derive_through(card, log, seed, keys[i]);
      EXPECT_EQ(state.reviews, step.at(4).get<std::uint64_t>());
      EXPECT_EQ(state.lapses, step.at(5).get<std::uint64_t>());
      EXPECT_EQ(state.from_seed, seed.has_value());
      // Null stability means the reference has no memory state at this point; the counts were
      // still checked above.
      if (step.at(0).is_null()) {
        EXPECT_FALSE(state.stability);
        continue;
      }
      ASSERT_TRUE(state.stability && state.difficulty && state.interval_days && state.due_day);
      EXPECT_TRUE(close(*state.stability, step.at(0).get<double>()));
      EXPECT_TRUE(close(*state.difficulty, step.at(1).get<double>()));
      EXPECT_EQ(*state.interval_days, step.at(2).get<std::uint32_t>());
      EXPECT_EQ(*state.due_day, step.at(3).get<std::int64_t>());
      // Answers at or before the seed's last review are covered by the seed, so interval_after
      // gives them no interval; each later answer must report the interval of the state derived
      // through it.
      bool inside_seed = seed && keys[i].at_ms <= seed->last_reviewed_ms;
      auto after = scheduler->interval_after(card, log, seed, keys[i].at_ms, keys[i].id);
      if (inside_seed) {
        EXPECT_FALSE(after);
      } else {
        EXPECT_EQ(after, state.interval_days);
      }
    }
    // After the loop state is the one through the last event, so deriving over the whole log must
    // give it again.
    EXPECT_EQ(scheduler->derive_from(card, log, seed), state);
  }
  // A set that no history uses is reported as skipped rather than passed.
  if (cards == 0) GTEST_SKIP() << "no replayed history uses this parameter set";
}

// The set list is read from next_states.json when gtest generates the instances, so that file must
// exist for any instance of these tests to be created.
INSTANTIATE_TEST_SUITE_P(Sets, ReferenceParameters, ::testing::ValuesIn(parameter_sets()), set_name);

}  // namespace fsrs_reference_test
}  // namespace tessalo::core
