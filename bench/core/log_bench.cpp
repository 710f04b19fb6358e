// Appending to the review log and walking one card's events in a large log.
#include <benchmark/benchmark.h>

#include "log.h"
#include "simulated_log.h"

namespace tessalo::core {
namespace {

void BM_AppendMillionEvents(benchmark::State& state) {
  auto events = simulated_events(1'000'000, 20'000);
  for (auto _ : state) {
    ReviewLog log;
    for (const auto& e : events) log.append(e);
    benchmark::DoNotOptimize(log.len());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_AppendMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildEventIds(benchmark::State& state) {
  Uuid card = Uuid::random_v4();
  std::int64_t at = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ReviewEvent::make(card, ++at, Rating::Good, 1, {}));
}
BENCHMARK(BM_BuildEventIds);

}  // namespace
}  // namespace tessalo::core
