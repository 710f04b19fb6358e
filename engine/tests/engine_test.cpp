// The Engine object driven through the C++ interface, the C boundary and the shared library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine_error_of.h"
#include "tessalo/engine.h"

namespace tessalo {
namespace engine_test {

constexpr const char* card_a = "6f1f3c5e-8a0b-4c1d-9e2f-3a4b5c6d7e8f";
constexpr const char* card_b = "1d2c3b4a-5e6f-4a7b-8c9d-0e1f2a3b4c5d";
constexpr const char* device = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
// The all-zero UUID, which answer records as the device when the given device is not a UUID.
constexpr const char* nil_id = "00000000-0000-0000-0000-000000000000";
constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t noon = 1'700'000'000'000;

// The baseline engine for every test, built with no parameter list.
Engine fresh_engine() { return Engine(0.9f, 240, std::nullopt); }

// A three-value parameter list is refused at construction as Scheduler("InvalidParameters").
TEST(EngineConstruction, RefusedParametersRaiseSchedulerError) {
  EXPECT_EQ(engine_error_of([] { Engine(0.9f, 240, std::vector<float>{1, 2, 3}); }),
            EngineError::Scheduler("InvalidParameters"));
}

// An empty parameter vector behaves like no vector: the same answer gives equal statuses three
// days later in both engines.
TEST(EngineConstruction, EmptyParametersMeanTheDefaults) {
  Engine defaults = fresh_engine();
  Engine empty(0.9f, 240, std::vector<float>{});
  for (const Engine* engine : {&defaults, &empty}) {
    engine->answer(card_a, 3, 1000, device, noon);
  }
  EXPECT_EQ(defaults.status(card_a, noon + 3 * day_ms), empty.status(card_a, noon + 3 * day_ms));
}

// Card ids match without regard to case. The returned Review echoes the uppercase text, while the
// log stores the lowercase form, and both carry one id.
TEST(EngineAnswer, KeepsTheCallersCardTextButLogsLowerCase) {
  Engine engine = fresh_engine();
  std::string upper = "6F1F3C5E-8A0B-4C1D-9E2F-3A4B5C6D7E8F";
  Review review = engine.answer(upper, 3, 1500, device, noon);
  EXPECT_EQ(review.cardId, upper);
  EXPECT_EQ(review.rating, 3);
  EXPECT_EQ(review.durationMs, 1500u);
  EXPECT_EQ(review.deviceId, device);
  std::vector<Review> logged = engine.eventsSince(noon);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].cardId, card_a);
  EXPECT_EQ(logged[0].id, review.id);
}

// Ratings 0 and 5 and an empty card id are all refused before anything is logged, so the count
// stays 0.
TEST(EngineAnswer, RefusesBadRatingsAndIds) {
  Engine engine = fresh_engine();
  EXPECT_EQ(engine_error_of([&] { engine.answer(card_a, 0, 0, device, noon); }), EngineError::BadRating(0));
  EXPECT_EQ(engine_error_of([&] { engine.answer(card_a, 5, 0, device, noon); }), EngineError::BadRating(5));
  EXPECT_EQ(engine_error_of([&] { engine.answer("", 3, 0, device, noon); }), EngineError::BadId(""));
  EXPECT_EQ(engine.count(), 0u);
}

TEST(EngineAnswer, DeviceThatIsNoUuidBecomesNil) {
  Engine engine = fresh_engine();
  EXPECT_EQ(engine.answer(card_a, 3, 0, "my laptop", noon).deviceId, nil_id);
}

// Identical answers (same card, rating, duration, device and time) collapse into one logged event.
TEST(EngineAnswer, SameAnswerTwiceIsOneEvent) {
  Engine engine = fresh_engine();
  engine.answer(card_a, 3, 0, device, noon);
  engine.answer(card_a, 3, 0, device, noon);
  EXPECT_EQ(engine.count(), 1u);
}

// merge returns the number of newly added events, so re-merging adds 0 and a duplicate within one
// batch adds 1. A record's own id is ignored and recomputed, and records with an unreadable card
// or rating 9 are dropped, which leaves 1 of 3.
TEST(EngineMerge, CountsOnlyNewEventsAndRecomputesIds) {
  Engine source = fresh_engine();
  Review first = source.answer(card_a, 3, 0, device, noon);
  Review second = source.answer(card_b, 1, 0, device, noon + 1);
  Engine engine = fresh_engine();
  EXPECT_EQ(engine.merge({first, second}), 2u);
  EXPECT_EQ(engine.merge({first, second}), 0u);

  Engine twice = fresh_engine();
  EXPECT_EQ(twice.merge({first, first}), 1u);

  Review wrong_id = first;
  wrong_id.id = "not the id";
  Engine fixed = fresh_engine();
  EXPECT_EQ(fixed.merge({wrong_id, Review{"x", "not a card", noon, 3, 0, device},
                         Review{"y", card_b, noon, 9, 0, device}}),
            1u);
  EXPECT_EQ(fixed.eventsSince(0).at(0).id, first.id);
}

// Enough answers that several threads write the argument, each its own slice; every slice edge
// must meet the next exactly, whatever the lengths of the texts around it.
TEST(EngineMerge, ManyBorrowedAnswersReadAsTheSameRecords) {
  std::vector<Review> records;
  // The records mix ids of zero to two characters, an unreadable card every 1009th record, rating
  // 9 every 11th, a non-UUID device every 5th and multibyte device text on some others. This makes
  // slice edges fall between texts of varying byte lengths.
  for (int i = 0; i < 300'007; ++i) {
    char card[37];
    std::snprintf(card, sizeof card, "00000002-0000-4000-8000-%012x", i % 997);
    const char* deviceId = i % 5 == 0 ? "not a device" : i % 7 == 0 ? "d\u00e9vice \u2014 \U0001F600" : device;
    records.push_back(Review{std::string(i % 3, 'x'), i % 1009 == 0 ? "not a card" : card, noon + i * 1000,
                             static_cast<std::uint8_t>(i % 11 == 0 ? 9 : 1 + i % 4), static_cast<std::uint32_t>(i),
                             deviceId});
  }
  // The same fields copied into ReviewText, so the span overload of merge can be compared with the
  // vector overload.
  std::vector<ReviewText> texts;
  for (const Review& r : records) texts.push_back({r.id, r.cardId, r.atMs, r.rating, r.durationMs, r.deviceId});
  Engine owned = fresh_engine();
  Engine borrowed = fresh_engine();
  const std::uint32_t added = owned.merge(records);
  EXPECT_GT(added, 250'000u);
  EXPECT_EQ(borrowed.merge(std::span<const ReviewText>(texts)), added);
  // Equal fingerprints, followed by field-by-field equality of the logs, show that both paths
  // stored the same events in the same order.
  EXPECT_EQ(borrowed.fingerprint(), owned.fingerprint());
  const std::vector<Review> mine = borrowed.eventsSince(0);
  const std::vector<Review> theirs = owned.eventsSince(0);
  ASSERT_EQ(mine.size(), theirs.size());
  for (std::size_t i = 0; i < mine.size(); ++i) {
    ASSERT_EQ(mine[i].id, theirs[i].id) << i;
    ASSERT_EQ(mine[i].deviceId, theirs[i].deviceId) << i;
    ASSERT_EQ(mine[i].durationMs, theirs[i].durationMs) << i;
  }
}

// An empty log has a fixed 16-character fingerprint and no latest time. eventsSince includes its
// bound: from noon + day_ms it returns the second answer, and from one millisecond later it
// returns none.
TEST(EngineLog, EventsSinceIncludesTheBoundAndFingerprintChanges) {
  Engine engine = fresh_engine();
  EXPECT_EQ(engine.fingerprint(), "cbf29ce484222325");
  EXPECT_EQ(engine.latestAtMs(), std::nullopt);
  engine.answer(card_a, 3, 0, device, noon);
  engine.answer(card_a, 3, 0, device, noon + day_ms);
  EXPECT_NE(engine.fingerprint(), "cbf29ce484222325");
  EXPECT_EQ(engine.fingerprint().size(), 16u);
  EXPECT_EQ(engine.eventsSince(noon + day_ms).size(), 1u);
  EXPECT_EQ(engine.eventsSince(noon + day_ms + 1).size(), 0u);
  EXPECT_EQ(engine.latestAtMs(), noon + day_ms);
}

// A later seed for the same card replaces the earlier one, so the 30-day interval wins. loadSeeds
// counts the two readable seeds and skips "nope".
TEST(EngineSeeds, SecondSeedForACardReplacesTheFirst) {
  Engine engine = fresh_engine();
  std::int64_t reviewed = noon - 10 * day_ms;
  EXPECT_EQ(engine.loadSeeds({Seed{card_a, 2.5f, 3, reviewed, 4, 0}, Seed{card_a, 2.5f, 30, reviewed, 4, 0},
                              Seed{"nope", 2.5f, 3, reviewed, 4, 0}}),
            2u);
  CardStatus status = engine.status(card_a, noon);
  EXPECT_TRUE(status.fromImport);
  EXPECT_EQ(status.intervalDays, 30u);
}

// status reports the card id in lowercase. A card with no history is new and due, has no due day
// and offers four previews. An unreadable id throws BadId carrying the text as given.
TEST(EngineStatus, NeverSeenCardIsNewAndDue) {
  Engine engine = fresh_engine();
  CardStatus status = engine.status("6F1F3C5E-8A0B-4C1D-9E2F-3A4B5C6D7E8F", noon);
  EXPECT_EQ(status.cardId, card_a);
  EXPECT_EQ(status.reviews, 0u);
  EXPECT_TRUE(status.isNew);
  EXPECT_TRUE(status.isDue);
  EXPECT_EQ(status.dueDay, std::nullopt);
  ASSERT_TRUE(status.previews.has_value());
  EXPECT_EQ(status.previews->size(), 4u);
  EXPECT_EQ(engine_error_of([&] { engine.status("abc", noon); }), EngineError::BadId("abc"));
}

TEST(EngineStatus, SeededCardWithoutReviewsIsNewFromImport) {
  Engine engine = fresh_engine();
  engine.loadSeeds({Seed{card_a, 2.5f, 5, noon - day_ms, 0, 0}});
  CardStatus status = engine.status(card_a, noon);
  EXPECT_TRUE(status.isNew);
  EXPECT_TRUE(status.fromImport);
  EXPECT_TRUE(status.dueDay.has_value());
}

// queue drops the unreadable card and keeps two new cards; a new-card limit of 0 leaves nothing,
// because both are new.
TEST(EngineQueue, DropsUnreadableCardsAndHonoursTheNewLimit) {
  Engine engine = fresh_engine();
  std::vector<StudyCard> cards{{card_a, std::nullopt}, {"not a card", std::nullopt}, {card_b, "note"}};
  std::vector<CardStatus> queued = engine.queue(cards, noon, std::nullopt);
  ASSERT_EQ(queued.size(), 2u);
  for (const CardStatus& status : queued) EXPECT_TRUE(status.isNew);
  EXPECT_TRUE(engine.queue(cards, noon, 0u).empty());
}

// A queue's statuses are written for the boundary apart from a single card's status; both must
// carry the same values, previews included, for cards new, seeded, answered and named in capitals.
TEST(EngineQueue, StatusesAcrossTheBoundaryMatchEachCardsOwnStatus) {
  Engine engine = fresh_engine();
  const std::string card_c = "2e3d4c5b-6a7f-4b8c-9d0e-1f2a3b4c5d6e";
  const std::string card_d = "3f4e5d6c-7b8a-4c9d-8e1f-2a3b4c5d6e7f";
  engine.answer(card_a, 3, 0, device, noon - 10 * day_ms);
  engine.answer(card_a, 1, 0, device, noon - 2 * day_ms);
  engine.answer(card_b, 4, 0, device, noon - day_ms);
  engine.loadSeeds({Seed{card_c, 2.5f, 1, noon - 3 * day_ms, 4, 1}});
  const std::vector<StudyCard> cards{{"6F1F3C5E-8A0B-4C1D-9E2F-3A4B5C6D7E8F", "note"},
                                     {card_b, std::nullopt},
                                     {card_c, "cloze|deck|\u00e9t\u00e9"},
                                     {card_d, std::nullopt}};
  // card_a lapsed two days ago and is named in capitals, card_c is seeded and card_d is unseen.
  // Each queued status must equal status() for that id at the same time.
  const std::vector<CardStatus> queued = engine.queue(cards, noon, std::nullopt);
  ASSERT_EQ(queued.size(), 3u);  // card_b, answered Easy yesterday, is not due
  for (const CardStatus& status : queued) {
    SCOPED_TRACE(status.cardId);
    EXPECT_EQ(status, engine.status(status.cardId, noon));
    EXPECT_TRUE(status.previews.has_value());
  }
  EXPECT_TRUE(std::any_of(queued.begin(), queued.end(), [](const CardStatus& s) { return s.cardId == card_a && s.lapses == 1; }));
  EXPECT_TRUE(std::any_of(queued.begin(), queued.end(), [&](const CardStatus& s) { return s.cardId == card_c && s.fromImport; }));
  EXPECT_TRUE(std::any_of(queued.begin(), queued.end(), [&](const CardStatus& s) { return s.cardId == card_d && s.isNew; }));
}

// A card is kept once per tier. Tier 1 holds a, tier 0 holds a and b, and the second tier-0 group
// repeats a and adds nothing, which leaves 3 entries.
TEST(EngineQueue, GroupsKeepACardOncePerTier) {
  Engine engine = fresh_engine();
  StudyCard a{card_a, std::nullopt};
  StudyCard b{card_b, std::nullopt};
  std::vector<CardStatus> queued = engine.queueGroups(
      {PriorityGroup{1, std::nullopt, {a}}, PriorityGroup{0, std::nullopt, {a, b}},
       PriorityGroup{0, std::nullopt, {a}}},
      noon);
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[2].cardId, card_a);
}

// intervalsAfter returns one entry per key, in key order. A key must match an event's id, card and
// time exactly, so the one at noon + 1 and the one with id "bad" give nullopt.
TEST(EngineIntervals, KeyOffByOneMillisecondIsAbsent) {
  Engine engine = fresh_engine();
  Review first = engine.answer(card_a, 3, 0, device, noon);
  Review second = engine.answer(card_a, 3, 0, device, noon + 3 * day_ms);
  auto intervals = engine.intervalsAfter({EventKey{first.id, card_a, noon + 1}, EventKey{second.id, card_a, second.atMs},
                                          EventKey{"bad", card_a, noon}});
  ASSERT_EQ(intervals.size(), 3u);
  EXPECT_EQ(intervals[0], std::nullopt);
  EXPECT_TRUE(intervals[1].has_value());
  EXPECT_EQ(intervals[2], std::nullopt);
}

TEST(EngineSession, EmptySessionIsDoneAtRoundOne) {
  Engine engine = fresh_engine();
  EXPECT_EQ(engine.sessionNext({}, {}, noon), (SessionStep{true, std::nullopt, 1, 0, 0, 0, 0}));
}

// sessionNext works from the study list and the answers so far. A card rated 1 comes back in a
// second round; once every missed card has been answered again, the session is done. Answers for
// unknown ids such as "junk" are counted but place no card.
TEST(EngineSession, StepsThroughMissedCards) {
  Engine engine = fresh_engine();
  std::vector<StudyCard> first{{card_a, std::nullopt}, {card_b, std::nullopt}};
  EXPECT_EQ(engine.sessionNext(first, {{card_a, 1}}, noon), (SessionStep{false, card_b, 1, 1, 2, 1, 1}));
  EXPECT_EQ(engine.sessionNext(first, {{card_a, 1}, {card_b, 3}, {"junk", 3}}, noon),
            (SessionStep{false, card_a, 2, 0, 1, 0, 2}));
  EXPECT_EQ(engine.sessionNext(first, {{card_a, 1}, {card_b, 3}, {card_a, 3}}, noon),
            (SessionStep{true, std::nullopt, 2, 0, 0, 0, 3}));
}

// No ids, or only unreadable ids, give the default glance. Readable cards that were never studied
// give mastery 0 and no last-studied time, which becomes the answer's time once one card is
// answered.
TEST(EngineGlance, EmptyAndNeverStudiedDecks) {
  Engine engine = fresh_engine();
  EXPECT_EQ(engine.deckGlance({}), DeckGlance{});
  EXPECT_EQ(engine.deckGlance({"junk"}), DeckGlance{});
  EXPECT_EQ(engine.deckGlance({card_a, card_b}), (DeckGlance{std::uint8_t{0}, std::nullopt}));
  engine.answer(card_a, 3, 0, device, noon);
  EXPECT_EQ(engine.deckGlance({card_a, card_b}).lastStudiedMs, noon);
}

// glanceOf ignores notes and equals deckGlance over the same ids, the unreadable one included.
TEST(EngineGlance, GlanceOfStudyCardsIsTheGlanceOfTheirIds) {
  Engine engine = fresh_engine();
  engine.answer(card_a, 3, 0, device, noon - 5 * day_ms);
  engine.answer(card_a, 3, 0, device, noon);
  const std::vector<StudyCard> cards{{card_a, "note"}, {card_b, std::nullopt}, {"junk", std::nullopt}};
  EXPECT_EQ(engine.glanceOf(cards), engine.deckGlance({card_a, card_b, "junk"}));
  EXPECT_EQ(engine.glanceOf({}), DeckGlance{});
}

// A seed with no answers still counts toward mastery, but it leaves lastStudiedMs empty.
TEST(EngineGlance, SeedIntervalCountsForACardWithoutAnswers) {
  Engine engine = fresh_engine();
  engine.loadSeeds({Seed{card_b, 2.5f, 60, noon - day_ms, 6, 0}});
  DeckGlance glance = engine.deckGlance({card_b});
  ASSERT_TRUE(glance.mastery.has_value());
  EXPECT_GT(*glance.mastery, 0);
  EXPECT_EQ(glance.lastStudiedMs, std::nullopt);
}

// The clone equals the owner's handle and keeps the engine alive after its object is destroyed, so
// fromHandle still sees the one answer.
TEST(EngineHandles, CloneOutlivesTheObjectThatMadeIt) {
  std::uint64_t clone = 0;
  {
    Engine engine = fresh_engine();
    engine.answer(card_a, 3, 0, device, noon);
    clone = engine.cloneHandle();
    EXPECT_EQ(clone, engine.handle());
  }
  Engine adopted = Engine::fromHandle(clone);
  EXPECT_EQ(adopted.count(), 1u);
}

// noHandle and a moved-from Engine both report handle 0, while the move target owns the engine.
TEST(EngineHandles, ObjectWithoutHandleReleasesNothing) {
  Engine none = Engine::noHandle();
  EXPECT_EQ(none.handle(), 0u);
  Engine moved = fresh_engine();
  Engine target = std::move(moved);
  EXPECT_EQ(moved.handle(), 0u);
  EXPECT_EQ(target.count(), 0u);
}

}  // namespace engine_test
}  // namespace tessalo
