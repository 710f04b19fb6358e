// Engine calls through the whole boundary (C++ interface, encoding, C entry points, decoding):
// a queue of a 20,000-card deck and one card's status, in a log of 1,000,000 answers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tessalo/engine.h"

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

}  // namespace
}  // namespace tessalo
