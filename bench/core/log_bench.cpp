// Building the review log of 1,000,000 answers, one at a time and as one batch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "log.h"
#include "work_pool.h"
#include "simulated_log.h"

namespace tessalo::core {
namespace log_bench {

// What building the log of 1,000,000 answers cost before an append found an answer's key by its
// place in the log's order and the log's growing arrays came in large pages, in wall time on the
// shared 8-core machine the figures are kept for, when fairly quiet (typical of ten runs).
// (Before a card's last answers were kept without rereading its earlier ones: 460 ms; before the
// log kept its cards' lists in one flat table: 366 and 221 ms; before that, with each answer a
// node of two ordered maps, 2270 ms either way.)
constexpr double append_before_ms = 200;
constexpr double merge_before_ms = 99;

void BM_AppendMillionEvents(benchmark::State& state) {
  auto events = simulated_events(1'000'000, 20'000);
  for (auto _ : state) {
    ReviewLog log;
    for (const auto& e : events) log.append(e);
    benchmark::DoNotOptimize(log.len());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
  state.counters["before_ms"] = append_before_ms;
}
BENCHMARK(BM_AppendMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

// What one append costs at worst, and at the 99.9th percentile, over the same million answers:
// appending is what each answer given in the app waits for, so no append may stall for long.
void BM_AppendWorstSingle(benchmark::State& state) {
  auto events = simulated_events(1'000'000, 20'000);
  std::vector<double> took_us(events.size());
  for (auto _ : state) {
    ReviewLog log;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      log.append(events[i]);
      took_us[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(log.len());
  }
  std::sort(took_us.begin(), took_us.end());
  state.counters["worst_us"] = took_us.back();
  state.counters["p999_us"] = took_us[took_us.size() * 999 / 1000];
}
BENCHMARK(BM_AppendWorstSingle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same answers merged as one batch, as the engine takes a collection being opened; a tenth
// of them arrive late, out of time order.
void BM_MergeMillionEvents(benchmark::State& state) {
  auto events = simulated_events(1'000'000, 20'000);
  for (std::size_t i = 0; i + 10 < events.size(); i += 10) std::swap(events[i], events[i + 7]);
  for (auto _ : state) {
    ReviewLog log;
    benchmark::DoNotOptimize(log.merge(events).added);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
  state.counters["before_ms"] = merge_before_ms;
}
BENCHMARK(BM_MergeMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first answers after a collection is opened, as the engine takes them: the log was built by
// one merge spread over a pool, then each answer is appended. An answer that finds the log's
// arrays full waits for them to move (a million entries), and for fresh pages.
void BM_AnswersAfterMerge(benchmark::State& state) {
  constexpr std::size_t answers = 30;
  const auto events = simulated_events(1'000'000 + answers, 20'000);
  const std::span<const ReviewEvent> opened(events.data(), events.size() - answers);
  WorkPool pool(0);
  double worst_us = 0;
  double first_us = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto log = std::make_unique<ReviewLog>();
    log->merge(opened, &pool);
    state.ResumeTiming();
    for (std::size_t i = opened.size(); i < events.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      log->append(events[i]);
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      worst_us = std::max(worst_us, us);
      if (i == opened.size()) first_us = std::max(first_us, us);
    }
    state.PauseTiming();
    log.reset();
    state.ResumeTiming();
  }
  state.counters["worst_us"] = worst_us;
  state.counters["first_us"] = first_us;
}
BENCHMARK(BM_AnswersAfterMerge)->Unit(benchmark::kMicrosecond)->Iterations(10);

void BM_BuildEventIds(benchmark::State& state) {
  Uuid card = Uuid::random_v4();
  std::int64_t at = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ReviewEvent::make(card, ++at, Rating::Good, 1, {}));
}
BENCHMARK(BM_BuildEventIds);

}  // namespace log_bench
}  // namespace tessalo::core
