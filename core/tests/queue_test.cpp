/*
 * Checks queue_cards and queue_groups, which choose the cards to study at a moment from a
 * Scheduler, a ReviewLog and imported CardSeeds. The fixture owns all three; tests append answers
 * to the log or add seeds, and each queue call derives card states from them at `now`. Due cards
 * are always taken, while new cards are capped by a per-call allowance that counts cards first
 * answered on the current study day. The final order comes from session::arrange for the study
 * day, and groups are queued tier by tier in ascending order.
 */
#include "queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tessalo::core {
namespace queue_test {

// All times are milliseconds since the epoch. `today` is a day index, and `noon` is 12:00 on it.
constexpr std::int64_t minute = 60'000;
constexpr std::int64_t hour = 60 * minute;
constexpr std::int64_t day = 24 * hour;
constexpr std::int64_t today = 20434;
constexpr std::int64_t noon = today * day + 12 * hour;  // with no day-start offset

// Stores n in the last two bytes, high byte first. Without a note the group is the card's own id.
// With a note, the group copies the card and sets byte 0 to 0xee and byte 15 to the note. For n
// below 256, byte 14 is zero, so card_n(3, 1) and card_n(4, 1) share one group id.
SessionCard card_n(int n, std::optional<int> note = std::nullopt) {
  Uuid card = *Uuid::parse("00000000-0000-4000-8000-000000000000");
  card.bytes[14] = static_cast<std::uint8_t>(n >> 8);
  card.bytes[15] = static_cast<std::uint8_t>(n);
  if (!note) return {card, card};
  Uuid group = card;
  group.bytes[0] = 0xee;
  group.bytes[15] = static_cast<std::uint8_t>(*note);
  return {card, group};
}

// Consecutive ids from `first`, each card in its own group.
std::vector<SessionCard> cards_from(int first, int count) {
  std::vector<SessionCard> cards;
  for (int n = first; n < first + count; ++n) cards.push_back(card_n(n));
  return cards;
}

std::vector<Uuid> ids(const std::vector<CardState>& states) {
  std::vector<Uuid> result;
  for (const CardState& state : states) result.push_back(state.card);
  return result;
}

std::vector<Uuid> ids(const std::vector<SessionCard>& cards) {
  std::vector<Uuid> result;
  for (const SessionCard& card : cards) result.push_back(card.card);
  return result;
}

// Used where only the membership matters and not the order that arrangement produces.
std::set<Uuid> as_set(const std::vector<Uuid>& list) { return {list.begin(), list.end()}; }

class QueueTest : public testing::Test {
 protected:
  // The result of Scheduler::create is dereferenced, so the config must be accepted. offset_min is
  // the day-start offset in minutes, and 0.9 is the desired retention.
  explicit QueueTest(std::int64_t offset_min = 0)
      : scheduler_(*Scheduler::create(SchedulerConfig{std::nullopt, offset_min, 0.9f})) {}

  void answer(const SessionCard& card, std::int64_t at_ms, Rating rating = Rating::Good) {
    // Every later queue call sees this answer, because the log is shared fixture state.
    log_.append(ReviewEvent::make(card.card, at_ms, rating, 1000, Uuid::nil()));
  }
  // Cards answered once, long enough ago that they are due now.
  std::vector<SessionCard> due_cards(int first, int count) {
    auto cards = cards_from(first, count);
    // These cards have a review, so they are not new and use none of the new-card allowance.
    for (const auto& card : cards) answer(card, noon - 400 * day, Rating::Again);
    return cards;
  }
  // A missing new_limit means no cap on new cards, and 0 lets none in.
  std::vector<CardState> queue(const std::vector<SessionCard>& cards,
                               std::optional<std::uint32_t> new_limit,
                               std::int64_t now = noon) const {
    return queue_cards(scheduler_, log_, seeds_, cards, now, new_limit);
  }
  // Each StudyGroup brings its cards, its own new-card limit and a tier.
  std::vector<CardState> queue(const std::vector<StudyGroup>& groups,
                               std::int64_t now = noon) const {
    return queue_groups(scheduler_, log_, seeds_, groups, now);
  }

  Scheduler scheduler_;
  ReviewLog log_;
  CardSeeds seeds_;
};

TEST_F(QueueTest, NoCardsGiveAnEmptyQueue) {
  EXPECT_TRUE(queue(std::vector<SessionCard>{}, std::nullopt).empty());
  EXPECT_TRUE(queue(std::vector<StudyGroup>{}).empty());
}

// With limit 3, the first three new cards in the caller's order are taken: fresh[7], fresh[6] and
// fresh[5] from the reversed list. They are compared as sets because the queue's order comes from
// the arrangement.
TEST_F(QueueTest, NewCardsComeInTheCallersOrderUpToTheLimit) {
  auto fresh = cards_from(1, 8);
  EXPECT_TRUE(queue(fresh, 0).empty());
  EXPECT_EQ(as_set(ids(queue(fresh, std::nullopt))), as_set(ids(fresh)));
  std::vector<SessionCard> reversed(fresh.rbegin(), fresh.rend());
  EXPECT_EQ(as_set(ids(queue(reversed, 3))), as_set(ids({fresh[7], fresh[6], fresh[5]})));
}

// The twelve cards answered Good an hour ago are not due, so they are never queued. They only use
// up the allowance.
TEST_F(QueueTest, CardsFirstAnsweredTodayUseUpTheAllowance) {
  auto fresh = cards_from(100, 20);
  auto introduced = cards_from(1, 12);
  for (const auto& card : introduced) answer(card, noon - hour, Rating::Good);

  auto with_four = std::vector<SessionCard>(introduced.begin(), introduced.begin() + 4);
  with_four.insert(with_four.end(), fresh.begin(), fresh.end());
  // Only the introduced cards present in the input count: 10 − 4 = 6 fresh cards are queued, and
  // none has a review yet.
  auto four_queued = queue(with_four, 10);
  EXPECT_EQ(four_queued.size(), 6u);
  for (const CardState& state : four_queued) EXPECT_EQ(state.reviews, 0u);

  auto with_twelve = introduced;
  with_twelve.insert(with_twelve.end(), fresh.begin(), fresh.end());
  // Twelve introduced cards exceed the limit of 10, so no new card is left and nothing is due.
  EXPECT_TRUE(queue(with_twelve, 10).empty());
}

TEST_F(QueueTest, CardsAnsweredTodayThatWereNotNewAreNotIntroduced) {
  auto earlier = card_n(1);  // first answered yesterday, again today
  answer(earlier, noon - day, Rating::Good);
  answer(earlier, noon - hour, Rating::Good);
  auto seeded = card_n(2);  // imported history, first answered here today
  // This seed has 4 repetitions, so its first answer here today does not make the card new today.
  seeds_[seeded.card] = CardSeed{noon - 30 * day, 4, 0, 10.0f, 5.0f};
  answer(seeded, noon - hour, Rating::Good);
  auto fresh = card_n(3);
  // With limit 1, the single slot still goes to `fresh`. Neither `earlier` nor `seeded` was new
  // today, so neither used it.
  EXPECT_EQ(ids(queue({earlier, fresh}, 1)), std::vector<Uuid>{fresh.card});
  EXPECT_EQ(ids(queue({seeded, fresh}, 1)), std::vector<Uuid>{fresh.card});
}

// A seed with zero repetitions and no answers still counts as a new card. The one slot goes to
// whichever new card the caller lists first. The queued state still has from_seed set and a due
// day.
TEST_F(QueueTest, SeedWithoutRepsAndNoAnswersWaitsAsNew) {
  auto seeded = card_n(1);
  seeds_[seeded.card] = CardSeed{noon - 400 * day, 0, 0, 3.0f, 5.0f};
  auto fresh = card_n(2);
  auto queued = queue({seeded, fresh}, 1);
  ASSERT_EQ(ids(queued), std::vector<Uuid>{seeded.card});
  EXPECT_TRUE(queued[0].from_seed);
  EXPECT_TRUE(queued[0].due_day.has_value());
  EXPECT_EQ(ids(queue({fresh, seeded}, 1)), std::vector<Uuid>{fresh.card});
}

// A limit of 0 shows the card is queued as due and not as new. It is absent the day before its due
// day and present on that day and later.
TEST_F(QueueTest, CardIsQueuedFromItsDueDayOn) {
  auto card = card_n(1);
  answer(card, noon - 2 * day, Rating::Good);
  CardState state = scheduler_.derive_from(card.card, log_, std::nullopt);
  ASSERT_TRUE(state.due_day);
  std::int64_t due_noon = *state.due_day * day + 12 * hour;
  EXPECT_TRUE(queue({card}, 0, due_noon - day).empty());
  EXPECT_EQ(queue({card}, 0, due_noon), std::vector<CardState>{state});
  EXPECT_EQ(queue({card}, 0, due_noon + 5 * day), std::vector<CardState>{state});
}

TEST_F(QueueTest, OrderIsTheDaysArrangementOfTheQueuedCards) {
  auto due = due_cards(1, 15);
  auto fresh = cards_from(100, 10);
  auto input = due;
  input.insert(input.end(), fresh.begin(), fresh.end());

  auto queued = queue(input, 5);
  std::vector<SessionCard> chosen = due;
  chosen.insert(chosen.end(), fresh.begin(), fresh.begin() + 5);
  // The 15 due cards plus the first 5 fresh ones, arranged for study day `today` with the extra
  // argument 1.
  EXPECT_EQ(ids(queued), ids(session::arrange(chosen, today, 1)));

  // The same inputs give the same order. A day later the order differs, so the arrangement depends
  // on the day.
  EXPECT_EQ(queue(input, 5), queued);
  EXPECT_NE(ids(queue(input, 5, noon + day)), ids(queued));
  for (const CardState& state : queued) {
    // Each queued state equals a fresh derivation, so the queue adds nothing to the states.
    EXPECT_EQ(state, scheduler_.derive_from(state.card, log_, std::nullopt));
  }
}

TEST_F(QueueTest, RepeatedCardIsQueuedOnceAndCountedOnce) {
  auto introduced = card_n(1);
  answer(introduced, noon - hour, Rating::Good);
  auto due = due_cards(2, 1)[0];
  auto fresh = cards_from(100, 3);
  // The introduced card appears twice but uses one of the 3 slots, leaving 2. The repeated
  // fresh[0] takes one slot and fresh[1] the other, so fresh[2] is left out. The due card is
  // queued once.
  auto queued = queue({introduced, introduced, due, due, fresh[0], fresh[0], fresh[1], fresh[2]}, 3);
  EXPECT_EQ(as_set(ids(queued)), as_set({due.card, fresh[0].card, fresh[1].card}));
  EXPECT_EQ(queued.size(), 3u);
}

TEST_F(QueueTest, SiblingsAreSpreadInTheQueue) {
  std::vector<SessionCard> cards;
  // Two notes of five cards each can alternate exactly, so no two neighbors may share a group.
  for (int n = 1; n <= 10; ++n) cards.push_back(card_n(n, n <= 5 ? 1 : 2));
  auto queued = queue(cards, std::nullopt);
  ASSERT_EQ(queued.size(), 10u);
  for (std::size_t i = 1; i < queued.size(); ++i) {
    auto group_of = [&](const Uuid& id) {
      return std::find_if(cards.begin(), cards.end(), [&](auto& c) { return c.card == id; })->group;
    };
    EXPECT_NE(group_of(queued[i].card), group_of(queued[i - 1].card)) << "position " << i;
  }
}

// A day that starts at 04:00 UTC: the allowance follows study days, not calendar days.
class QueueWithDayStartOffset : public QueueTest {
 protected:
  // An offset of 240 minutes starts each study day at 04:00 UTC.
  QueueWithDayStartOffset() : QueueTest(240) {}
  static constexpr std::int64_t midnight = today * day;  // calendar midnight, UTC
};

TEST_F(QueueWithDayStartOffset, AnswerBeforeTheDayStartBelongsToThePreviousDay) {
  auto late = card_n(1);
  // One millisecond before 04:00 still belongs to the previous study day.
  answer(late, midnight + 4 * hour - 1);
  auto fresh = card_n(2);
  // At noon the late answer is from an earlier study day, so the slot is free for `fresh`.
  EXPECT_EQ(ids(queue({late, fresh}, 1, midnight + 12 * hour)), std::vector<Uuid>{fresh.card});
  // At 03:00 the clock is still on the late answer's study day, which uses the only slot. The late
  // card itself is not due.
  EXPECT_TRUE(queue({late, fresh}, 1, midnight + 3 * hour).empty());
}

TEST_F(QueueWithDayStartOffset, AnswerAtTheDayStartCountsUntilTheNextDayStart) {
  auto early = card_n(1);
  answer(early, midnight + 4 * hour);
  auto fresh = card_n(2);
  // The allowance is used from exactly 04:00 until just before the next day's 04:00. At that
  // moment it is free again.
  EXPECT_TRUE(queue({early, fresh}, 1, midnight + 4 * hour).empty());
  EXPECT_TRUE(queue({early, fresh}, 1, midnight + day + 4 * hour - 1).empty());
  EXPECT_EQ(ids(queue({early, fresh}, 1, midnight + day + 4 * hour)),
            std::vector<Uuid>{fresh.card});
}

// --- Priority groups

TEST_F(QueueTest, LowerTiersComeFirstWhateverTheGroupOrder) {
  // Tier 0 is queued first whatever the group order. Within tier 1 the cards of both groups form
  // one list in group order, arranged together.
  auto low = due_cards(1, 6);
  auto high_a = due_cards(10, 5);
  auto high_b = due_cards(20, 5);
  std::vector<StudyGroup> groups{{high_a, std::nullopt, 1}, {low, std::nullopt, 0},
                                 {high_b, std::nullopt, 1}};
  auto queued = queue(groups);
  ASSERT_EQ(queued.size(), 16u);

  std::vector<CardState> first_tier(queued.begin(), queued.begin() + 6);
  std::vector<CardState> second_tier(queued.begin() + 6, queued.end());
  EXPECT_EQ(ids(first_tier), ids(session::arrange(low, today, 1)));
  auto mixed = high_a;
  mixed.insert(mixed.end(), high_b.begin(), high_b.end());
  EXPECT_EQ(ids(second_tier), ids(session::arrange(mixed, today, 1)));
}

TEST_F(QueueTest, TiersAscendNumerically) {
  auto five = due_cards(1, 2);
  auto ten = due_cards(10, 2);
  auto zero = due_cards(20, 2);
  // Tiers are compared as numbers, giving 0, then 5, then 10.
  auto queued = queue(std::vector<StudyGroup>{
      {ten, std::nullopt, 10}, {five, std::nullopt, 5}, {zero, std::nullopt, 0}});
  auto order = ids(queued);
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(as_set({order[0], order[1]}), as_set(ids(zero)));
  EXPECT_EQ(as_set({order[2], order[3]}), as_set(ids(five)));
  EXPECT_EQ(as_set({order[4], order[5]}), as_set(ids(ten)));
}

TEST_F(QueueTest, CardSharedWithinATierOnceAndAcrossTiersOncePerTier) {
  auto shared = due_cards(1, 1)[0];
  auto others = due_cards(10, 2);
  // `shared` appears in two tier-0 groups and is queued once. It comes again from the tier-2
  // group, last, for 4 entries in total.
  auto queued = queue(std::vector<StudyGroup>{{{shared, others[0]}, std::nullopt, 0},
                                              {{others[1], shared}, std::nullopt, 0},
                                              {{shared}, std::nullopt, 2}});
  auto order = ids(queued);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(as_set({order[0], order[1], order[2]}),
            as_set({shared.card, others[0].card, others[1].card}));
  EXPECT_EQ(order[3], shared.card);
}

// The two introduced cards are not due, but they use both slots of `spent`, so its three fresh
// cards get none. `untouched` queues 2 of its 3 cards, and `unlimited` queues all 4.
TEST_F(QueueTest, EachGroupSpendsItsOwnAllowance) {
  auto introduced = cards_from(1, 2);
  for (const auto& card : introduced) answer(card, noon - hour);
  auto spent_new = cards_from(100, 3);
  auto spent = introduced;
  spent.insert(spent.end(), spent_new.begin(), spent_new.end());
  auto untouched = cards_from(200, 3);
  auto unlimited = cards_from(300, 4);

  auto queued = queue(std::vector<StudyGroup>{
      {spent, 2, 0}, {untouched, 2, 0}, {unlimited, std::nullopt, 0}});
  EXPECT_EQ(as_set(ids(queued)), as_set({untouched[0].card, untouched[1].card, unlimited[0].card,
                                         unlimited[1].card, unlimited[2].card, unlimited[3].card}));
}

}  // namespace queue_test
}  // namespace tessalo::core
