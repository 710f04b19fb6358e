// The engine keeps each card's derived state between calls. Over random histories (answers,
// merges out of time order and with repeats, seeds, days passing, several configurations) every
// read must equal a fresh replay: the pure functions over the same log and seeds, and an engine
// built afresh from the same records.
#include "card_states.h"

#include <gtest/gtest.h>

#include <random>

#include "engine.h"
#include "fsrs/weights.h"
#include "mastery.h"

namespace tessalo::core {
namespace card_states_test {

// One day in milliseconds, used to space answers, seeds and time steps.
constexpr std::int64_t day_ms = 86'400'000;

// The defaults are overwritten by `random_configuration`; an empty `parameters` leaves the engine
// on its default weights.
struct Configuration {
  float retention = 0.9f;
  std::int64_t offset_min = 240;
  std::optional<std::vector<float>> parameters;
};

// The offsets cover negative, zero, and 1439 minutes, one short of a day, so day boundaries fall
// at varied hours; half the configurations scale the first four default weights by 1.5.
Configuration random_configuration(std::mt19937_64& random) {
  Configuration config;
  const float retentions[] = {0.7f, 0.85f, 0.9f, 0.97f};
  const std::int64_t offsets[] = {-300, 0, 240, 1439};
  config.retention = retentions[random() % 4];
  config.offset_min = offsets[random() % 4];
  if (random() % 2 == 0) {
    std::vector<float> parameters(fsrs::default_parameter_values.begin(),
                                  fsrs::default_parameter_values.end());
    for (std::size_t i = 0; i < 4; ++i) parameters[i] *= 1.5f;
    config.parameters = parameters;
  }
  return config;
}

std::unique_ptr<Engine> engine_for(const Configuration& config) {
  return std::move(*Engine::create(config.retention, config.offset_min, config.parameters));
}

// One random history, fed to a long-lived engine as it happens and kept as records so that it
// can be replayed afresh at any point.
class History {
 public:
  // `random_` is declared before `config_`, so it is already seeded when `random_configuration`
  // draws from it; reordering the fields would break this.
  History(std::uint64_t seed, std::size_t cards) : random_(seed), config_(random_configuration(random_)) {
    for (std::size_t i = 0; i < cards; ++i) cards_.push_back(Uuid::random_v4().to_string());
    kept_ = engine_for(config_);
    now_ms_ = 1'700'000'000'000 + static_cast<std::int64_t>(random_() % day_ms);
  }

  void step() {
    // Answers come up in 2 of 6 steps; merges, seeds, time jumps and repeated merges in 1 each.
    switch (random_() % 6) {
      case 0:
      case 1: answer(); break;
      case 2: merge(); break;
      case 3: seed(); break;
      // Jumps of 0 to 39 quarter-days, i.e. up to 9.75 days, so cards become due between checks.
      case 4: now_ms_ += static_cast<std::int64_t>(random_() % 40) * day_ms / 4; break;
      default: merge_known_again(); break;
    }
  }

  // Every read of the kept engine against a fresh replay.
  void check() const {
    SCOPED_TRACE(::testing::Message() << "now " << now_ms_ << ", " << reviews_.size() << " answers");
    // The fresh engine loads every seed before any review, while the kept one got them
    // interleaved; equal reads show that order does not matter.
    auto fresh = engine_for(config_);
    fresh->load_seeds(seeds_);
    fresh->merge(reviews_);
    Scheduler scheduler = *Scheduler::create(
        SchedulerConfig{config_.parameters, config_.offset_min, config_.retention});
    ReviewLog log;
    CardSeeds seeds;
    replay_into(scheduler, log, seeds);

    for (const std::string& card : cards_) {
      auto kept = kept_->status(card, now_ms_);
      ASSERT_TRUE(kept);
      EXPECT_EQ(*kept, *fresh->status(card, now_ms_)) << card;
      // Besides the fresh engine, each card is derived straight from the pure scheduler over the
      // replayed log and seed.
      const CardState replayed = scheduler.derive_from(*Uuid::parse(card), log, seed_of(seeds, *Uuid::parse(card)));
      EXPECT_EQ(kept->reviews, replayed.reviews) << card;
      EXPECT_EQ(kept->due_day, replayed.due_day) << card;
      EXPECT_EQ(kept->stability, replayed.stability) << card;
    }

    std::vector<api::StudyCard> deck = some_cards();
    // No limit a third of the time, otherwise 0 to 7, so a limit of zero is covered.
    const std::optional<std::uint32_t> limit =
        random_() % 3 == 0 ? std::nullopt : std::optional<std::uint32_t>(random_() % 8);
    const auto queued = kept_->queue(deck, now_ms_, limit);
    EXPECT_EQ(queued, fresh->queue(deck, now_ms_, limit));
    std::vector<SessionCard> session;
    for (const auto& card : deck) session.push_back(*SessionCard::parse(card.card_id, card.note_id));
    // The pure queue works on parsed session cards built from the same deck in the same shuffled
    // order.
    const auto replayed_queue = queue_cards(scheduler, log, seeds, session, now_ms_, limit);
    ASSERT_EQ(queued.size(), replayed_queue.size());
    for (std::size_t i = 0; i < queued.size(); ++i) {
      EXPECT_EQ(queued[i].card_id, replayed_queue[i].card.to_string());
      EXPECT_EQ(queued[i].due_day, replayed_queue[i].due_day);
    }

    std::vector<api::PriorityGroup> groups;
    for (std::uint32_t g = 0; g < 3; ++g) {
      // Three groups, each with a random 0 or 1 first member, a limit of 0 to 4 and its own random
      // cards.
      groups.push_back({static_cast<std::uint32_t>(random_() % 2), std::optional<std::uint32_t>(random_() % 5),
                        some_cards()});
    }
    EXPECT_EQ(kept_->queue_groups(groups, now_ms_), fresh->queue_groups(groups, now_ms_));

    std::vector<std::string> ids;
    for (const auto& card : deck) ids.push_back(card.card_id);
    EXPECT_EQ(kept_->deck_glance(ids), fresh->deck_glance(ids));
    EXPECT_EQ(kept_->fingerprint(), fresh->fingerprint());
  }

 private:
  std::string some_card() { return cards_[random_() % cards_.size()]; }

  // Const, yet it draws from the mutable generator, so each call gives another subset in another
  // order.
  std::vector<api::StudyCard> some_cards() const {
    std::vector<api::StudyCard> chosen;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      if (random_() % 3 == 0) continue;
      // A few siblings, so that arranging has notes to spread apart.
      std::optional<std::string> note;
      // Every fifth card from index 1 names the previous card's id as its note.
      if (i % 5 == 1) note = cards_[i - 1];
      chosen.push_back({cards_[i], note});
    }
    std::shuffle(chosen.begin(), chosen.end(), random_);
    return chosen;
  }

  api::Review random_review() {
    // Mostly before now, sometimes long before: merges arrive out of time order.
    const std::int64_t at = now_ms_ - static_cast<std::int64_t>(random_() % (30 * day_ms));
    return {"", some_card(), at, static_cast<std::uint8_t>(1 + random_() % 4),
            static_cast<std::uint32_t>(random_() % 9000), ""};
  }

  void answer() {
    const std::string card = some_card();
    // The clock moves forward by up to ten minutes before each answer, so answers stay in time
    // order.
    now_ms_ += static_cast<std::int64_t>(random_() % 600'000);
    auto review = kept_->answer(card, static_cast<std::uint8_t>(1 + random_() % 4),
                                static_cast<std::uint32_t>(random_() % 9000), "", now_ms_);
    ASSERT_TRUE(review);
    // The review the engine returns is what gets recorded, so a replay sees exactly what the
    // engine stored.
    reviews_.push_back(*review);
  }

  void merge() {
    std::vector<api::Review> batch;
    const std::size_t size = 1 + random_() % (2 * cards_.size());
    for (std::size_t i = 0; i < size; ++i) batch.push_back(random_review());
    // Records the engine skips: a rating out of range and a card that is no id.
    batch.push_back({"", some_card(), now_ms_, 0, 1, ""});
    batch.push_back({"", "not a card", now_ms_, 3, 1, ""});
    // The two bad records are kept in `reviews_` as well; `replay_into` and the fresh engine must
    // skip them exactly as the kept engine does.
    kept_->merge(batch);
    reviews_.insert(reviews_.end(), batch.begin(), batch.end());
  }

  // Known answers again with other durations: nothing about a state changes.
  void merge_known_again() {
    // With no answers yet there is nothing to repeat, so a plain merge is done instead.
    if (reviews_.empty()) return merge();
    std::vector<api::Review> batch;
    for (int i = 0; i < 5; ++i) {
      api::Review again = reviews_[random_() % reviews_.size()];
      again.duration_ms += 1;
      batch.push_back(again);
    }
    kept_->merge(batch);
    reviews_.insert(reviews_.end(), batch.begin(), batch.end());
  }

  void seed() {
    std::vector<api::Seed> batch;
    for (int i = 0; i < 3; ++i) {
      // Ease 1.3 to 3.2, interval 1 to 60 days, last review up to 20 days back, 0 to 4 reps and 0
      // or 1 lapse.
      batch.push_back({some_card(), 1.3f + static_cast<float>(random_() % 20) / 10.0f,
                       static_cast<float>(1 + random_() % 60),
                       now_ms_ - static_cast<std::int64_t>(random_() % (20 * day_ms)),
                       static_cast<std::uint32_t>(random_() % 5), static_cast<std::uint32_t>(random_() % 2)});
    }
    kept_->load_seeds(batch);
    seeds_.insert(seeds_.end(), batch.begin(), batch.end());
  }

  void replay_into(const Scheduler& scheduler, ReviewLog& log, CardSeeds& seeds) const {
    for (const api::Review& record : reviews_) {
      auto card = Uuid::parse(record.card_id);
      auto rating = rating_from_byte(record.rating);
      // Mirrors what the engine skips: ids that do not parse and ratings outside 1 to 4.
      if (!card || !rating) continue;
      log.append(ReviewEvent::make(*card, record.at_ms, *rating, record.duration_ms, Uuid::nil()));
    }
    for (const api::Seed& record : seeds_) {
      auto seed = scheduler.seed_from_sm2(record.last_reviewed_ms, record.reps, record.lapses,
                                          record.ease_factor, record.interval_days);
      // Later seeds for a card replace earlier ones, and seeds that `seed_from_sm2` refuses leave
      // the card unseeded.
      if (seed) seeds.insert_or_assign(*Uuid::parse(record.card_id), *seed);
    }
  }

  // Mutable so that the const `check` and `some_cards` can draw from it.
  mutable std::mt19937_64 random_;
  Configuration config_;
  std::vector<std::string> cards_;
  std::unique_ptr<Engine> kept_;
  std::vector<api::Review> reviews_;
  std::vector<api::Seed> seeds_;
  std::int64_t now_ms_ = 0;
};

// Cards per history, histories per run, and steps per history.
struct Shape {
  const char* name;
  std::size_t cards;
  int histories;
  int steps;
};

// Lets gtest print a shape by its name rather than its bytes.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class KeptCardStates : public ::testing::TestWithParam<Shape> {};

TEST_P(KeptCardStates, EveryReadEqualsAFreshReplay) {
  for (int h = 0; h < GetParam().histories; ++h) {
    SCOPED_TRACE(::testing::Message() << "history " << h);
    // The seed mixes the history number with the card count, so the two shapes never replay the
    // same sequence; history 2 of the small shape uses 2 × 7919 + 12 = 15850.
    History history(static_cast<std::uint64_t>(h) * 7919 + GetParam().cards, GetParam().cards);
    for (int s = 0; s < GetParam().steps; ++s) {
      history.step();
      // Checks run after every fourth step, and the run stops at the first failure so one
      // divergence does not pile up failures in later steps.
      if (s % 4 == 3) history.check();
      if (::testing::Test::HasFailure()) return;
    }
    history.check();
  }
}

// Small collections replay touched cards one by one; large ones cross the point where waiting
// cards are replayed together on the work pool.
INSTANTIATE_TEST_SUITE_P(Histories, KeptCardStates,
                         ::testing::Values(Shape{"SmallCollections", 12, 40, 40},
                                           Shape{"LargeCollections", CardStates::parallel_from + 200, 3, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace card_states_test
}  // namespace tessalo::core
