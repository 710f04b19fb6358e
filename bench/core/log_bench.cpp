// Appending to the review log and walking one card's events in a large log.
#include <benchmark/benchmark.h>

#include <random>

#include "log.h"

namespace tessalo::core {
namespace {

std::vector<ReviewEvent> simulated_events(std::size_t count, std::size_t cards) {
  std::mt19937_64 random(42);
  std::vector<Uuid> card_ids(cards);
  for (auto& id : card_ids) {
    for (auto& b : id.bytes) b = static_cast<std::uint8_t>(random());
  }
  std::vector<ReviewEvent> events;
  events.reserve(count);
  std::int64_t at = 1'600'000'000'000;
  for (std::size_t i = 0; i < count; ++i) {
    at += static_cast<std::int64_t>(random() % 60'000);
    auto rating = static_cast<Rating>(1 + random() % 4);
    events.push_back(ReviewEvent::make(card_ids[random() % cards], at, rating, 3000, Uuid::nil()));
  }
  return events;
}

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
