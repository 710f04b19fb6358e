// Deriving card states from a large review log: every card of a million-answer log, and one card
// in logs of growing size (which should cost the same, since a card's replay reads only its own
// answers).
#include <benchmark/benchmark.h>

#include "log.h"
#include "schedule.h"
#include "simulated_log.h"

namespace tessalo::core {
namespace schedule_bench {

const ReviewLog& log_of(std::size_t events, std::size_t cards) {
  static std::map<std::pair<std::size_t, std::size_t>, ReviewLog> logs;
  auto [place, fresh] = logs.try_emplace({events, cards});
  if (fresh) {
    for (const auto& e : simulated_events(events, cards)) place->second.append(e);
  }
  return place->second;
}

void BM_DeriveEveryCardOfAMillionAnswers(benchmark::State& state) {
  const ReviewLog& log = log_of(1'000'000, 20'000);
  const Scheduler scheduler = *Scheduler::create({});
  const std::vector<Uuid> cards = log.card_ids();
  std::uint64_t due = 0;
  for (auto _ : state) {
    for (const Uuid& card : cards) {
      CardState s = scheduler.derive_from(card, log, std::nullopt);
      due += s.is_due(scheduler.config(), 1'650'000'000'000) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(due);
  state.counters["cards"] = static_cast<double>(cards.size());
  state.counters["events"] = static_cast<double>(log.len());
  state.counters["cards/s"] = benchmark::Counter(
      static_cast<double>(cards.size()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["events/s"] = benchmark::Counter(
      static_cast<double>(log.len()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The build before a replay fetched a card's answers ahead and worked out the model's
  // parameter-only quantities once (load about 14 on the 8-core machine).
  state.counters["before_ms"] = 274;
}
BENCHMARK(BM_DeriveEveryCardOfAMillionAnswers)->Unit(benchmark::kMillisecond)->Iterations(5);

// About 50 answers per card whatever the size of the log.
void BM_DeriveOneCardAsTheLogGrows(benchmark::State& state) {
  const auto events = static_cast<std::size_t>(state.range(0));
  const ReviewLog& log = log_of(events, events / 50);
  const Scheduler scheduler = *Scheduler::create({});
  const std::vector<Uuid> cards = log.card_ids();
  std::size_t next = 0;
  std::uint64_t replayed = 0;
  for (auto _ : state) {
    CardState s = scheduler.derive_from(cards[next], log, std::nullopt);
    replayed += s.reviews;
    next = (next + 1) % cards.size();
  }
  state.counters["events/card"] = static_cast<double>(replayed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DeriveOneCardAsTheLogGrows)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace schedule_bench
}  // namespace tessalo::core
