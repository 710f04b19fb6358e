// A study queue and a deck glance over a deck of 20,000 cards in a log of 1,000,000 events. The
// log also holds as many cards outside the deck, so the figures show whether the cost follows
// the deck's own events (about half the log) or the whole log per card.
#include <benchmark/benchmark.h>

#include <string>

#include "card_states.h"
#include "mastery.h"
#include "queue.h"
#include "simulated_log.h"

namespace tessalo::core {
namespace queue_bench {

constexpr std::size_t deck_size = 20'000;
constexpr std::size_t new_cards = 500;

struct Collection {
  ReviewLog log;
  std::vector<SessionCard> deck;  // answered cards of the deck, then its new cards
  std::vector<std::string> deck_ids;
  std::size_t deck_events = 0;
  std::int64_t now_ms = 0;
};

const Collection& collection() {
  static const Collection built = [] {
    Collection c;
    for (const auto& event : simulated_events(1'000'000, 2 * deck_size)) c.log.append(event);
    c.now_ms = *c.log.latest_at_ms() + 86'400'000;
    std::vector<Uuid> answered = c.log.card_ids();
    for (std::size_t i = 0; i < deck_size && i < answered.size(); ++i) {
      // One note in four has two cards.
      const Uuid& note = answered[i % 4 == 1 ? i - 1 : i];
      c.deck.push_back({answered[i], note});
      c.deck_events += c.log.for_card(answered[i]).size();
    }
    for (std::size_t i = 0; i < new_cards; ++i) {
      Uuid fresh = Uuid::name_based_v5(Uuid::nil(), std::to_string(i));
      c.deck.push_back({fresh, fresh});
    }
    for (const auto& card : c.deck) c.deck_ids.push_back(card.card.to_string());
    return c;
  }();
  return built;
}

void report(benchmark::State& state, const Collection& c) {
  state.counters["deck_cards"] = static_cast<double>(c.deck.size());
  state.counters["deck_events"] = static_cast<double>(c.deck_events);
  state.counters["log_events"] = static_cast<double>(c.log.len());
  state.counters["ns_per_deck_event"] = benchmark::Counter(
      static_cast<double>(c.deck_events) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times the deck's queue with each card's state from `states` (the seeds, to replay each card).
template <class States>
void time_queue(benchmark::State& state, const Collection& c, const Scheduler& scheduler,
                const States& states) {
  std::size_t queued = 0;
  for (auto _ : state) {
    auto result = queue_cards(scheduler, c.log, states, c.deck, c.now_ms, 30);
    queued = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  report(state, c);
  state.counters["queued"] = static_cast<double>(queued);
}

// "before" in the benchmarks of replaying: the build before a replay fetched a card's answers
// ahead and worked out the model's parameter-only quantities once, on the 8-core machine the
// figures are kept for (load about 14; the first derivation's on a quiet one).
constexpr double replay_before_ms = 145;
constexpr double first_derivation_before_ms = 44;

void BM_QueueOfLargeDeck(benchmark::State& state) {
  Scheduler scheduler = *Scheduler::create(SchedulerConfig{std::nullopt, 240, 0.9f});
  time_queue(state, collection(), scheduler, CardSeeds{});
  state.counters["before_ms"] = replay_before_ms;
}
BENCHMARK(BM_QueueOfLargeDeck)->Unit(benchmark::kMillisecond);

// Before the engine kept card states, every queue replayed each card (BM_QueueOfLargeDeck, about
// this much CPU time on the 8-core machine the figures are kept for).
constexpr double queue_before_ms = 294;

// The same queue read from kept states, as the engine answers it once states are derived.
void BM_QueueOfLargeDeckFromKeptStates(benchmark::State& state) {
  const Collection& c = collection();
  Scheduler scheduler = *Scheduler::create(SchedulerConfig{std::nullopt, 240, 0.9f});
  CardSeeds seeds;
  CardStates states;
  const StateOf state_of = [&](const Uuid& card) { return states.get(scheduler, c.log, seeds, card); };
  queue_cards(scheduler, c.log, state_of, c.deck, c.now_ms, 30);
  time_queue(state, c, scheduler, state_of);
  state.counters["before_ms"] = queue_before_ms;
}
BENCHMARK(BM_QueueOfLargeDeckFromKeptStates)->Unit(benchmark::kMillisecond);

// Replaying every card of the log at once, across the work pool, as the first read after opening
// does.
void BM_FirstDerivationOfAllCards(benchmark::State& state) {
  const Collection& c = collection();
  Scheduler scheduler = *Scheduler::create(SchedulerConfig{std::nullopt, 240, 0.9f});
  CardSeeds seeds;
  const std::vector<Uuid> cards = c.log.card_ids();
  for (auto _ : state) {
    state.PauseTiming();
    auto states = std::make_unique<CardStates>();
    for (const Uuid& card : cards) states->touch(card);
    state.ResumeTiming();
    states->refresh(scheduler, c.log, seeds);
    state.PauseTiming();
    states.reset();
    state.ResumeTiming();
  }
  state.counters["cards"] = static_cast<double>(cards.size());
  state.counters["log_events"] = static_cast<double>(c.log.len());
  state.counters["before_ms"] = first_derivation_before_ms;
}
BENCHMARK(BM_FirstDerivationOfAllCards)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeckGlanceOfLargeDeck(benchmark::State& state) {
  const Collection& c = collection();
  SeedIntervals seed_intervals;
  DeckGlance glance;
  for (auto _ : state) {
    glance = mastery::deck_glance(c.log, seed_intervals, c.deck_ids);
    benchmark::DoNotOptimize(glance);
  }
  report(state, c);
  state.counters["mastery"] = glance.mastery.value_or(0);
  state.counters["before_ms"] = 43.9;
}
BENCHMARK(BM_DeckGlanceOfLargeDeck)->Unit(benchmark::kMillisecond);

void BM_ArrangeLargeRound(benchmark::State& state) {
  const Collection& c = collection();
  for (auto _ : state) {
    auto arranged = session::arrange(c.deck, 20434, 1);
    benchmark::DoNotOptimize(arranged.data());
  }
  state.counters["cards"] = static_cast<double>(c.deck.size());
}
BENCHMARK(BM_ArrangeLargeRound)->Unit(benchmark::kMillisecond);

}  // namespace queue_bench
}  // namespace tessalo::core
