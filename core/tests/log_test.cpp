#include "log.h"

#include "work_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tessalo::core {
namespace log_test {

Uuid card_n(int n) {
  Uuid id = *Uuid::parse("00000000-0000-4000-8000-000000000000");
  id.bytes[15] = static_cast<std::uint8_t>(n);
  id.bytes[14] = static_cast<std::uint8_t>(n >> 8);
  return id;
}

ReviewEvent answer(int card, std::int64_t at_ms, Rating rating = Rating::Good,
                   std::uint32_t duration_ms = 1000) {
  return ReviewEvent::make(card_n(card), at_ms, rating, duration_ms, Uuid::nil());
}

TEST(ReviewEvent, IdIsVersionFiveOverTheNameText) {
  // Expected values computed independently with Python's uuid.uuid5.
  EXPECT_EQ(answer(1, 1700000000000, Rating::Good).id.to_string(),
            "d56f466e-21c6-5ecf-842d-4f04b025b5d9");
  auto device = *Uuid::parse("00000000-0000-4000-8000-0000000000aa");
  EXPECT_EQ(ReviewEvent::make(card_n(1), -5, Rating::Again, 0, device).id.to_string(),
            "433ed381-56d8-5bb0-bfb7-d93dbc131590");
}

TEST(ReviewEvent, DurationIsNotPartOfTheId) {
  EXPECT_EQ(answer(1, 10, Rating::Hard, 1).id, answer(1, 10, Rating::Hard, 99).id);
  EXPECT_NE(answer(1, 10, Rating::Hard).id, answer(1, 10, Rating::Easy).id);
}

TEST(Rating, OnlyOneToFourAreRatings) {
  EXPECT_FALSE(rating_from_byte(0));
  EXPECT_FALSE(rating_from_byte(5));
  EXPECT_FALSE(rating_from_byte(-1));
  EXPECT_EQ(rating_from_byte(4), Rating::Easy);
}

TEST(ReviewLog, SecondAppendOfTheSameAnswerReplacesItsDuration) {
  ReviewLog log;
  EXPECT_TRUE(log.append(answer(1, 10, Rating::Good, 500)));
  EXPECT_FALSE(log.append(answer(1, 10, Rating::Good, 700)));
  ASSERT_EQ(log.len(), 1u);
  EXPECT_EQ(log.iter().begin()->second.duration_ms, 700u);
  EXPECT_EQ(log.for_card(card_n(1)).front()->duration_ms, 700u);
}

TEST(ReviewLog, EqualTimesAreOrderedById) {
  ReviewLog log;
  ReviewEvent a = answer(1, 10);
  ReviewEvent b = answer(2, 10);
  log.append(a);
  log.append(b);
  ASSERT_EQ(log.len(), 2u);
  Uuid first = log.iter().begin()->second.id;
  EXPECT_EQ(first, std::min(a.id, b.id));
  EXPECT_LT(first.to_string(), std::max(a.id, b.id).to_string());
}

TEST(ReviewLog, NegativeTimesSortFirst) {
  ReviewLog log;
  log.append(answer(1, 0));
  log.append(answer(1, -5));
  EXPECT_EQ(log.iter().begin()->first.at_ms, -5);
  EXPECT_EQ(log.latest_at_ms(), 0);
}

TEST(ReviewLog, MergeCountsAddedAndSkipped) {
  ReviewLog ours;
  ours.append(answer(1, 10));
  ours.append(answer(2, 20));
  ReviewLog theirs;
  theirs.append(answer(2, 20));
  theirs.append(answer(3, 30));
  EXPECT_EQ(ours.merge(theirs), (MergeCounts{2, 1, 1, 3}));
  EXPECT_EQ(ours.merge(ours.since(0)), (MergeCounts{3, 0, 3, 3}));

  ReviewLog empty;
  EXPECT_EQ(empty.merge(ours), (MergeCounts{0, 3, 0, 3}));
}

TEST(ReviewLog, SinceIsInclusiveAndDetached) {
  ReviewLog log;
  log.append(answer(1, 99));
  log.append(answer(1, 100));
  ReviewLog copy = log.since(100);
  ASSERT_EQ(copy.len(), 1u);
  EXPECT_EQ(copy.iter().begin()->first.at_ms, 100);
  log.append(answer(1, 200));
  EXPECT_EQ(copy.len(), 1u);
  EXPECT_EQ(copy.for_card(card_n(1)).size(), 1u);
}

TEST(ReviewLog, EmptyLog) {
  ReviewLog log;
  EXPECT_TRUE(log.is_empty());
  EXPECT_FALSE(log.latest_at_ms());
  EXPECT_TRUE(log.card_ids().empty());
  EXPECT_TRUE(log.for_card(card_n(1)).empty());
  EXPECT_EQ(log.fingerprint(), 0xcbf29ce484222325ULL);
}

TEST(ReviewLog, FingerprintFollowsLogOrderNotArrival) {
  ReviewLog forward;
  ReviewLog backward;
  for (int i = 0; i < 5; ++i) forward.append(answer(i, i * 10));
  for (int i = 4; i >= 0; --i) backward.append(answer(i, i * 10));
  EXPECT_EQ(forward.fingerprint(), backward.fingerprint());
  EXPECT_NE(forward.fingerprint(), ReviewLog().fingerprint());
}

TEST(ReviewLog, CardIdsAreDistinctAndInByteOrder) {
  ReviewLog log;
  log.append(answer(300, 1));
  log.append(answer(2, 2));
  log.append(answer(300, 3));
  log.append(answer(1, 4));
  EXPECT_EQ(log.card_ids(), (std::vector<Uuid>{card_n(1), card_n(2), card_n(300)}));
}

TEST(ReviewLog, ForCardIsInLogOrderWhateverTheArrivalOrder) {
  ReviewLog log;
  for (std::int64_t at : {50, 10, 40, 20, 30}) log.append(answer(7, at));
  log.append(answer(8, 25));
  std::vector<std::int64_t> times;
  for (const ReviewEvent* e : log.for_card(card_n(7))) times.push_back(e->at_ms);
  EXPECT_EQ(times, (std::vector<std::int64_t>{10, 20, 30, 40, 50}));
}

TEST(ReviewLog, CopiesKeepTheirOwnIndex) {
  ReviewLog original;
  original.append(answer(1, 10));
  ReviewLog copy = original;
  original.append(answer(1, 20));
  ASSERT_EQ(copy.for_card(card_n(1)).size(), 1u);
  EXPECT_EQ(copy.for_card(card_n(1)).front(), &copy.iter().begin()->second);
  ReviewLog moved = std::move(original);
  EXPECT_EQ(moved.for_card(card_n(1)).size(), 2u);
}

// A repeat of any answer appended before is found, by appending or by a merge, however many came
// before it, and a late answer still takes its place.
TEST(ReviewLog, RepeatsOfAnswersAppendedInOrderAreFound) {
  for (const int count : {1, 63, 64, 65, 200, 5000}) {
    SCOPED_TRACE(count);
    ReviewLog log;
    for (int i = 0; i < count; ++i) ASSERT_TRUE(log.append(answer(i % 7, 10 * (i + 1))));
    for (const int repeated : {0, count / 2, count - 1}) {
      EXPECT_FALSE(log.append(answer(repeated % 7, 10 * (repeated + 1), Rating::Good, 2000)));
    }
    ASSERT_EQ(log.len(), static_cast<std::size_t>(count));
    for (const int repeated : {0, count / 2, count - 1}) {
      EXPECT_EQ(log.in_order()[static_cast<std::size_t>(repeated)]->duration_ms, 2000u);
    }
    EXPECT_TRUE(log.append(answer(1, 5)));
    EXPECT_FALSE(log.append(answer(1, 5)));
    EXPECT_EQ(log.in_order().front()->at_ms, 5);
    EXPECT_TRUE(log.append(answer(2, 10 * (count + 1))));
    EXPECT_EQ(log.len(), static_cast<std::size_t>(count) + 2);
    const std::vector<ReviewEvent> batch = {answer(0, 10, Rating::Good, 3000), answer(3, 3),
                                            answer((count - 1) % 7, 10 * count, Rating::Good, 3000)};
    EXPECT_EQ(log.merge(batch), (MergeCounts{count + 2u, 1, 2, count + 3u}));
    EXPECT_EQ(log.in_order()[2]->duration_ms, 3000u);
    EXPECT_EQ(log.in_order().back()->at_ms, 10 * (count + 1));
    EXPECT_EQ(log.in_order()[log.len() - 2]->duration_ms, 3000u);
  }
}

// The same answers, in the same order in the log and in each card's events, with the same values
// (the last duration given for each), and each card's last answers those at the end of its events.
void expect_same_log(const ReviewLog& merged, const ReviewLog& appended) {
  ASSERT_EQ(merged.len(), appended.len());
  EXPECT_EQ(merged.fingerprint(), appended.fingerprint());
  ASSERT_TRUE(std::equal(merged.in_order().begin(), merged.in_order().end(), appended.in_order().begin(),
                         [](const ReviewEvent* a, const ReviewEvent* b) { return *a == *b; }));
  ASSERT_EQ(merged.card_ids(), appended.card_ids());
  for (const Uuid& card : appended.card_ids()) {
    const auto ours = merged.for_card(card), theirs = appended.for_card(card);
    ASSERT_TRUE(std::equal(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                           [](const ReviewEvent* a, const ReviewEvent* b) { return *a == *b; }));
    for (const ReviewLog* log : {&merged, &appended}) {
      const ReviewLog::Recent recent = log->recent(card);
      ASSERT_EQ(recent.count, std::min<std::size_t>(2, theirs.size()));
      for (std::size_t i = 0; i < recent.count; ++i) {
        const ReviewEvent* event = theirs[theirs.size() - recent.count + i];
        EXPECT_EQ(recent.at_ms[i], event->at_ms);
        EXPECT_EQ(recent.rating[i], event->rating);
      }
    }
  }
}

// Batches merged into a log that already holds answers, in arrival orders from nearly sorted to
// shuffled and with answers repeated, leave the same log as appending each answer in turn, and
// each card's last answers are those at the end of its events.
TEST(ReviewLog, MergedBatchesEqualAnswersAppendedOneByOne) {
  struct Arrival {
    const char* name;
    std::size_t displaced;  // how far an answer may arrive from its place; 0: anywhere
  };
  for (const Arrival arrival : {Arrival{"in order", 1}, Arrival{"a few places late", 8}, Arrival{"shuffled", 0}}) {
    SCOPED_TRACE(arrival.name);
    std::mt19937 random(7);
    std::vector<ReviewEvent> answers;
    for (int i = 0; i < 3000; ++i) {
      const auto rating = static_cast<Rating>(1 + random() % 4);
      answers.push_back(answer(static_cast<int>(random() % 40), static_cast<std::int64_t>(random() % 5000), rating));
    }
    std::sort(answers.begin(), answers.end(), [](const auto& a, const auto& b) { return a.key() < b.key(); });
    if (arrival.displaced == 0) {
      std::shuffle(answers.begin(), answers.end(), random);
    } else {
      for (std::size_t i = 0; i + arrival.displaced < answers.size(); i += arrival.displaced) {
        std::reverse(answers.begin() + static_cast<std::ptrdiff_t>(i),
                     answers.begin() + static_cast<std::ptrdiff_t>(i + arrival.displaced));
      }
    }
    ReviewLog appended;
    for (const ReviewEvent& event : answers) appended.append(event);
    ReviewLog merged;
    for (std::size_t first = 0; first < answers.size(); first += 700) {
      // Each batch repeats a few answers of the batch before.
      const std::size_t from = first < 50 ? 0 : first - 50;
      const std::size_t to = std::min(answers.size(), first + 700);
      merged.merge(std::span(answers).subspan(from, to - from));
    }
    expect_same_log(merged, appended);
  }
}

// A batch large enough to be spread over a work pool, holding answers repeated within it and
// answers the log holds already (each repeat with another duration, so the last must win), leaves
// the same log as appending each answer in turn: into an empty log, after exactly one chunk of
// stored answers, and in the middle of one; with the batch's room taken over or copied.
TEST(ReviewLog, LargeBatchesOnAPoolEqualAnswersAppendedOneByOne) {
  struct Case {
    const char* name;
    std::size_t displaced;  // how far an answer may arrive from its place; 0: anywhere
    std::size_t before;     // answers appended before the batch
    bool repeats;
    bool room;              // merged from a room the log may take over
  };
  const Case cases[] = {
      {"into an empty log, in order, room taken over", 1, 0, false, true},
      {"into an empty log, shuffled, copied", 0, 0, false, false},
      {"after one chunk, a few places late, room taken over", 8, 16384, false, true},
      {"into an empty log, with repeats", 8, 0, true, true},
      {"mid-chunk, shuffled, with repeats", 0, 5000, true, true},
      {"mid-chunk, in order, copied", 1, 5000, false, false},
  };
  WorkPool pool(4);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::mt19937 random(11);
    std::vector<ReviewEvent> answers;
    for (std::int64_t at = 0; answers.size() < row.before + 2 * ReviewLog::parallel_from; at += 1 + random() % 3) {
      answers.push_back(answer(static_cast<int>(random() % 250), at, static_cast<Rating>(1 + random() % 4)));
    }
    if (row.displaced == 0) {
      std::shuffle(answers.begin() + static_cast<std::ptrdiff_t>(row.before), answers.end(), random);
    } else {
      for (std::size_t i = row.before; i + row.displaced < answers.size(); i += row.displaced) {
        std::reverse(answers.begin() + static_cast<std::ptrdiff_t>(i),
                     answers.begin() + static_cast<std::ptrdiff_t>(i + row.displaced));
      }
    }
    if (row.repeats) {
      // Answers from anywhere before, stored or in the batch, arrive again with another duration.
      for (int i = 0; i < 3000; ++i) {
        const std::size_t at = row.before + random() % (answers.size() - row.before);
        ReviewEvent again = answers[random() % at];
        again.duration_ms += 1 + static_cast<std::uint32_t>(i);
        answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(at), again);
      }
    }
    ReviewLog appended;
    for (const ReviewEvent& event : answers) appended.append(event);
    ReviewLog merged;
    for (std::size_t i = 0; i < row.before; ++i) merged.append(answers[i]);
    const std::span<const ReviewEvent> batch = std::span(answers).subspan(row.before);
    MergeCounts counts;
    if (row.room) {
      EventRoom room = ReviewLog::room_for(batch.size());
      std::copy(batch.begin(), batch.end(), room.data());
      counts = merged.merge(room, batch.size(), &pool);
    } else {
      counts = merged.merge(batch, &pool);
    }
    EXPECT_EQ(counts.added, appended.len() - row.before);
    EXPECT_EQ(counts.skipped, batch.size() - counts.added);
    expect_same_log(merged, appended);
    // The key table still finds every stored answer.
    for (const ReviewEvent& event : answers) EXPECT_FALSE(merged.append(event));
    EXPECT_EQ(merged.len(), appended.len());
  }
}

}  // namespace log_test
}  // namespace tessalo::core
