// Opening a collection whose 20,000 card ids were chosen to share one hash under the fixed, public
// mix the engine's id tables once used (fixtures::colliding_ids), against the same collection with
// ordinary random ids, in one run. A table that such a file can fill onto one slot makes the first
// cost grow with the square of the cards; the ratio of the two is the figure to watch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "colliding_ids.h"
#include "engine.h"

namespace tessalo::core {
namespace id_flood_bench {

constexpr std::size_t card_count = 20'000;

std::vector<std::string> texts_of(const std::vector<Uuid>& ids) {
  std::vector<std::string> texts;
  for (const Uuid& id : ids) texts.push_back(id.to_string());
  return texts;
}

// What opening the collection asks of the engine: every card's answer merged, its seed loaded,
// then the deck queued and glanced at.
double seconds_to_open(const std::vector<std::string>& ids) {
  std::vector<api::Review> answers;
  std::vector<api::Seed> seeds;
  std::vector<api::StudyCard> deck;
  std::int64_t at = 1'600'000'000'000;
  for (const std::string& id : ids) {
    answers.push_back({"", id, at += 30'000, 3, 3000, ""});
    seeds.push_back({id, 2.5f, 10.0f, 1'590'000'000'000, 3, 0});
    deck.push_back({id, std::nullopt});
  }
  const auto start = std::chrono::steady_clock::now();
  auto engine = Engine::create(0.9f, 240, std::nullopt).value();
  engine->merge(answers);
  engine->load_seeds(seeds);
  benchmark::DoNotOptimize(engine->queue(deck, at + 86'400'000, std::nullopt));
  benchmark::DoNotOptimize(engine->deck_glance(ids));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenCraftedIdsVersusOrdinary(benchmark::State& state) {
  const std::vector<std::string> crafted = texts_of(fixtures::colliding_ids(card_count));
  const std::vector<std::string> ordinary = texts_of(fixtures::ordinary_ids(card_count));
  double crafted_total = 0, ordinary_total = 0;
  for (auto _ : state) {
    const double crafted_s = seconds_to_open(crafted);
    const double ordinary_s = seconds_to_open(ordinary);
    state.SetIterationTime(crafted_s);
    crafted_total += crafted_s;
    ordinary_total += ordinary_s;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["crafted_ms"] = 1e3 * crafted_total / runs;
  state.counters["ordinary_ms"] = 1e3 * ordinary_total / runs;
  state.counters["ratio"] = crafted_total / ordinary_total;
  std::printf("opening %zu cards: crafted ids %.1f ms, ordinary ids %.1f ms, ratio %.2f\n", card_count,
              1e3 * crafted_total / runs, 1e3 * ordinary_total / runs, crafted_total / ordinary_total);
}
BENCHMARK(BM_OpenCraftedIdsVersusOrdinary)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace id_flood_bench
}  // namespace tessalo::core
