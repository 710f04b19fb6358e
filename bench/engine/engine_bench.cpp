// Engine calls through the whole boundary (C++ interface, encoding, C entry points, decoding):
// a queue of a 20,000-card deck and one card's status, in a log of 1,000,000 answers, and a new
// engine taking all 1,000,000 answers in one merge, as opening a collection does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tessalo/engine.h"
#include "tessalo_engine.h"
#include "tessalo_engine_wire.hpp"

namespace tessalo {
namespace {

constexpr std::size_t deck_size = 20'000;
constexpr std::size_t event_count = 1'000'000;

std::string random_id(std::mt19937_64& random) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(random()),
                static_cast<unsigned>(random() & 0xFFFF), static_cast<unsigned>(random() & 0xFFF),
                static_cast<unsigned>(random() & 0xFFF),
                static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFULL));
  return text;
}

struct Collection {
  Engine engine{0.9f, 240, std::nullopt};
  std::vector<StudyCard> deck;
  std::int64_t now_ms = 0;
};

// Answers spread over twice the deck's cards, about 30 s apart, merged in batches as a store
// opening a collection would.
Collection& collection() {
  static Collection* built = [] {
    auto* c = new Collection;
    std::mt19937_64 random(42);
    std::vector<std::string> cards(2 * deck_size);
    for (auto& id : cards) id = random_id(random);
    for (std::size_t i = 0; i < deck_size; ++i) c->deck.push_back(StudyCard{cards[i], std::nullopt});
    std::int64_t at = 1'600'000'000'000;
    std::vector<Review> batch;
    for (std::size_t i = 0; i < event_count; ++i) {
      at += static_cast<std::int64_t>(random() % 60'000);
      auto rating = static_cast<std::uint8_t>(1 + random() % 4);
      batch.push_back(Review{"", cards[random() % cards.size()], at, rating, 3000, ""});
      if (batch.size() == 100'000) {
        c->engine.merge(batch);
        batch.clear();
      }
    }
    c->now_ms = at + 86'400'000;
    return c;
  }();
  return *built;
}

void BM_QueueTwentyThousandCards(benchmark::State& state) {
  Collection& c = collection();
  std::size_t queued = 0;
  for (auto _ : state) queued = c.engine.queue(c.deck, c.now_ms, 50u).size();
  state.counters["queued"] = static_cast<double>(queued);
  state.counters["events"] = static_cast<double>(c.engine.count());
  // CPU time before the engine kept card states, on the 8-core machine the figures are kept for.
  state.counters["before_ms"] = 383;
}
BENCHMARK(BM_QueueTwentyThousandCards)->Unit(benchmark::kMillisecond);

void BM_StatusInMillionEventLog(benchmark::State& state) {
  Collection& c = collection();
  const std::string& card = c.deck.front().cardId;
  for (auto _ : state) benchmark::DoNotOptimize(c.engine.status(card, c.now_ms));
  state.counters["before_us"] = 2.38;
}
BENCHMARK(BM_StatusInMillionEventLog)->Unit(benchmark::kMicrosecond);

// The answers of the collection above, in time order or grouped by card (as a file that keeps
// each card's answers together would hand them over), already encoded, taken by a new engine in
// one call of the C entry point. Wall time, since the merge spreads its work over the engine's
// threads; making the argument buffer and freeing the engine are not counted.
void BM_MergeMillionAnswersAtOnce(benchmark::State& state) {
  const bool by_card = state.range(0) == 1;
  std::mt19937_64 random(42);
  std::vector<std::string> cards(2 * deck_size);
  for (auto& id : cards) id = random_id(random);
  std::vector<Review> reviews;
  reviews.reserve(event_count);
  std::int64_t at = 1'600'000'000'000;
  for (std::size_t i = 0; i < event_count; ++i) {
    at += static_cast<std::int64_t>(random() % 60'000);
    auto rating = static_cast<std::uint8_t>(1 + random() % 4);
    reviews.push_back(Review{"", cards[random() % cards.size()], at, rating, 3000, ""});
  }
  if (by_card) {
    std::stable_sort(reviews.begin(), reviews.end(),
                     [](const Review& a, const Review& b) { return a.cardId < b.cardId; });
  }
  wire::Writer writer;
  wire::write_count(writer, reviews.size());
  for (const Review& r : reviews) {
    wire::write(writer, r.id);
    wire::write(writer, r.cardId);
    wire::write(writer, r.atMs);
    wire::write(writer, r.rating);
    wire::write(writer, r.durationMs);
    wire::write(writer, r.deviceId);
  }
  const std::vector<std::uint8_t>& bytes = writer.bytes();
  std::uint32_t merged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>(0.9f, 240, std::nullopt);
    CallStatus status{};
    const ByteBuffer buffer = tessalo_apple_buffer_from_bytes(
        BorrowedBytes{static_cast<int32_t>(bytes.size()), bytes.data()}, &status);
    const std::uint64_t handle = engine->cloneHandle();
    state.ResumeTiming();
    merged = tessalo_apple_fn_method_engine_merge(handle, buffer, &status);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["merged"] = merged;
  // Wall time when the whole merge ran on the calling thread but for reading the ids, at a load of
  // about 8 on the shared 8-core machine.
  state.counters["before_ms"] = by_card ? 1090 : 1180;
}
BENCHMARK(BM_MergeMillionAnswersAtOnce)->ArgName("by_card")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tessalo
