// Several threads answer, read and clone handles on one engine while another fits its parameters.
// Run under ThreadSanitizer in CI; here it proves nothing is lost and nothing deadlocks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "tessalo/engine.h"

namespace tessalo {
namespace concurrency_test {

constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t start_ms = 1'700'000'000'000;

// Formats a UUID-shaped id with thread + 1 in the first group and the index in the last, so each
// thread's cards are distinct; history uses thread 99.
std::string card_id(int thread, int index) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", thread + 1, index);
  return text;
}

// 100 cards with five answers each, days apart: enough for the fit to train.
std::vector<Review> history() {
  std::vector<Review> reviews;
  // Each card gets five answers spaced 2, 4, 6 and 8 days apart, which makes 500 reviews. Every
  // third card is rated 1 on its third answer, so the log holds lapses as well as successes.
  for (int card = 0; card < 100; ++card) {
    std::int64_t at = start_ms;
    for (int answer = 0; answer < 5; ++answer) {
      auto rating = static_cast<std::uint8_t>(answer == 2 && card % 3 == 0 ? 1 : 3);
      reviews.push_back(Review{"", card_id(99, card), at, rating, 4000, ""});
      at += (answer + 1) * 2 * day_ms;
    }
  }
  return reviews;
}

// All threads wait on the shared go flag so they overlap. Every answer must end up in the log with
// a unique id. The fit must have seen between the 500 merged reviews and all of them, and must
// have trained on exactly what it saw.
TEST(EngineConcurrency, AnswersDuringFitAreAllKeptAndFitSeesAConsistentCopy) {
  Engine engine(0.9f, 240, std::nullopt);
  ASSERT_EQ(engine.merge(history()), 500u);

  constexpr int answer_threads = 4;
  constexpr int answers_each = 200;
  std::atomic<bool> go{false};
  Fit fit;
  std::thread fitter([&] {
    while (!go) std::this_thread::yield();
    fit = engine.fit();
  });
  std::vector<std::thread> answerers;
  for (int t = 0; t < answer_threads; ++t) {
    answerers.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < answers_each; ++i) {
        std::string card = card_id(t, i);
        engine.answer(card, static_cast<std::uint8_t>(1 + i % 4), 1000, "", start_ms + 40 * day_ms + i);
        if (i % 20 == 0) {
          // Every twentieth answer opens a second Engine on a cloned handle and reads through it
          // while the other threads keep writing.
          Engine borrowed = Engine::fromHandle(engine.cloneHandle());
          EXPECT_FALSE(borrowed.status(card, start_ms + 41 * day_ms).isNew);
          borrowed.queue({StudyCard{card, std::nullopt}}, start_ms + 41 * day_ms, 5u);
          borrowed.deckGlance({card});
        }
      }
    });
  }
  go = true;
  for (std::thread& answerer : answerers) answerer.join();
  fitter.join();

  EXPECT_EQ(engine.count(), 500u + answer_threads * answers_each);
  std::set<std::string> ids;
  for (const Review& review : engine.eventsSince(0)) ids.insert(review.id);
  EXPECT_EQ(ids.size(), 500u + answer_threads * answers_each);

  EXPECT_GE(fit.reviews, 500u);
  EXPECT_LE(fit.reviews, 500u + answer_threads * answers_each);
  EXPECT_EQ(fit.failure, std::nullopt);
  EXPECT_EQ(fit.parameters.size(), 21u);
  EXPECT_EQ(fit.reviewsUsed, fit.reviews);
}

TEST(EngineFit, ShortLogReportsWhatItHasAndNeeds) {
  Engine engine(0.9f, 240, std::nullopt);
  std::vector<Review> reviews = history();
  reviews.resize(399);
  ASSERT_EQ(engine.merge(reviews), 399u);
  // 399 reviews are one short of the 400 reported as needed, so the fit returns no parameters,
  // reports 399 and 400, and has no failure.
  EXPECT_EQ(engine.fit(), (Fit{{}, 0, 0, 399, 400, std::nullopt}));
}

}  // namespace concurrency_test
}  // namespace tessalo
