// The store's study queues, card states, deck glances, card lists and answer history.
#include "StoreFixture.h"
#include "RowNames.h"

namespace tessalo::test {
namespace {

// The second deck's ID; it is the Nouns deck, which holds no cards unless a test adds some.
const QString kOther = QStringLiteral("2c0d3b5f-1e50-4e9f-8a1b-2c3d4e5f6071");

// Pads n to 12 digits so each ID keeps a fixed UUID shape, for example cardID(5) ends in
// "-000000000005".
QString cardID(int n) { return QStringLiteral("3d1e4c60-2f61-4fa0-9b2c-%1").arg(n, 12, 10, QLatin1Char('0')); }

// added_ms decides the new-card order, the oldest first, and for decks with no time of their own
// it also feeds the deck's updated time.
Server::Card basic(int n, const QString& deck, const QString& front, qint64 addedMs) {
  Server::Card card;
  card.id = cardID(n);
  card.deck_id = deck;
  card.note_type = QStringLiteral("basic");
  card.front = front;
  card.added_ms = addedMs;
  return card;
}

class StudyTest : public StoreTest {
 protected:
  // A local collection of two decks; `limit` is the first deck's own daily limit.
  void writeCollection(int cards, std::optional<qint64> limit = std::nullopt) {
    // The Nouns deck carries 5 as its last field, which the glance later reports as updatedMs;
    // card n is added at 1000 + n, so lower n is older.
    LocalCollection collection;
    collection.decks.append(Server::Deck{kDeck, QStringLiteral("Verbs"), {}, {}, {}, limit, {}});
    collection.decks.append(Server::Deck{kOther, QStringLiteral("Nouns"), {}, {}, {}, {}, qint64{5}});
    for (int n = 0; n < cards; ++n) collection.cards.append(basic(n, kDeck, QStringLiteral("word %1").arg(n), 1000 + n));
    collection.save(storage_);
  }
  // Passes the first deck with no limit of its own; the limit that counts is taken from the deck
  // saved in the collection.
  Server::Deck verbs(std::optional<qint64> limit = std::nullopt) {
    return Server::Deck{kDeck, QStringLiteral("Verbs"), {}, {}, {}, limit, {}};
  }
};

TEST_F(StudyTest, QueueOffersNewCardsUpToTheDailyLimitOldestFirst) {
  writeCollection(40);
  auto store = makeStore();
  const auto queue = store->queue(verbs());
  // With 40 new cards and no limit set, 30 are offered and the remaining 10 are counted as
  // waiting.
  ASSERT_EQ(queue.size(), 30u) << "the collection's default of 30 new cards a day";
  QSet<QString> offered;
  for (const auto& status : queue) offered.insert(QString::fromStdString(status.cardId));
  QSet<QString> oldest;
  for (int n = 0; n < 30; ++n) oldest.insert(cardID(n));
  EXPECT_EQ(offered, oldest);
  EXPECT_EQ(store->newWaiting(verbs()), 10);
}

// The same checks run once with lower-case and once with upper-case stored IDs, while the answer
// always uses the lower-case ID, so the lookup has to ignore case.
TEST_F(StudyTest, NewCardsWaitingAreCountedWhateverFormTheCardIdsAreStoredIn) {
  for (const bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "upper case" : "lower case");
    LocalCollection collection;
    collection.decks.append(verbs(12));
    for (int n = 0; n < 20; ++n) {
      Server::Card card = basic(n, kDeck, QStringLiteral("word %1").arg(n), 1000 + n);
      if (upper) card.id = card.id.toUpper();
      collection.cards.append(card);
    }
    collection.save(storage_);
    auto store = makeStore();
    ASSERT_TRUE(store->answer(cardID(0), 3, 1));
    // Limit 12, one card already introduced today: 11 are offered, and 19 − 11 = 8 new cards are
    // left waiting.
    EXPECT_EQ(store->queue(verbs(12)).size(), 11u) << "one new card was introduced today";
    EXPECT_EQ(store->newWaiting(verbs(12)), 8);
  }
}

using tessalo::test::PrintTo;

// One daily-limit case: the deck's own limit, the collection's limit, the expected number offered,
// and the number left waiting out of 12 cards.
struct LimitRow {
  const char* name;
  std::optional<qint64> deckLimit;
  std::optional<qint64> collectionLimit;
  std::size_t offered;
  int waiting;
};

class DailyLimitTest : public StudyTest, public ::testing::WithParamInterface<LimitRow> {};

TEST_P(DailyLimitTest, DeckLimitWinsOverTheCollectionsAndNegativeMeansNone) {
  const LimitRow& row = GetParam();
  writeCollection(12, row.deckLimit);
  auto store = makeStore();
  if (row.collectionLimit) store->setNewPerDay(*row.collectionLimit);
  // The deck passed in carries no limit: the published deck's own value counts.
  EXPECT_EQ(store->queue(verbs()).size(), row.offered);
  EXPECT_EQ(store->newWaiting(verbs()), row.waiting);
}

// Worked cases with 12 cards: a deck limit of 4 gives 4 offered and 8 waiting; a collection limit
// of 7 gives 7 and 5; a limit of −3 counts as 0, leaving all 12 waiting; a limit of 2^40 offers
// all 12.
INSTANTIATE_TEST_SUITE_P(Limits, DailyLimitTest,
                         ::testing::Values(LimitRow{"deckLimit", qint64{4}, std::nullopt, 4, 8},
                                           LimitRow{"collectionLimit", std::nullopt, qint64{7}, 7, 5},
                                           LimitRow{"negativeIsZero", qint64{-3}, std::nullopt, 0, 12},
                                           LimitRow{"aboveTheCount", qint64{1} << 40, std::nullopt, 12, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudyTest, EmptyDeckHasAnEmptyQueueNothingWaitingAndNoCards) {
  writeCollection(3);
  auto store = makeStore();
  const Server::Deck nouns{kOther, QStringLiteral("Nouns"), {}, {}, {}, {}, {}};
  EXPECT_TRUE(store->queue(nouns).empty());
  EXPECT_EQ(store->newWaiting(nouns), 0);
  EXPECT_EQ(store->cardCount(nouns), 0);
  const auto glance = store->glance(nouns);
  // A deck with no cards still reports the saved deck's own time, and has no studied time.
  EXPECT_EQ(glance.updatedMs, qint64{5}) << "the published deck's time";
  EXPECT_FALSE(glance.studiedMs.has_value());
}

TEST_F(StudyTest, AnAnswerTakesTheCardOutOfTheCachedQueueAndStampsTheGlance) {
  writeCollection(3);
  auto store = makeStore();
  ASSERT_EQ(store->queue(verbs()).size(), 3u);
  // Asking twice gives the same result; the next check shows that an answer still changes the
  // cached queue.
  EXPECT_EQ(store->queue(verbs()).size(), 3u);
  ASSERT_TRUE(store->answer(cardID(1), 3, 2));
  EXPECT_EQ(store->queue(verbs()).size(), 2u);
  EXPECT_EQ(store->glance(verbs()).studiedMs, clockMs);
  const auto status = store->status(cardID(1));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->reviews, 1u);
  EXPECT_FALSE(status->isNew);
  // A string that is not a card ID yields no status rather than an error.
  EXPECT_FALSE(store->status(QStringLiteral("not an id")).has_value());
  // A day later (and a day more) the card is due again.
  clockMs += qint64{40} * 86'400'000;
  EXPECT_EQ(store->queue(verbs()).size(), 3u);
}

TEST_F(StudyTest, EditsAndAnswersRefreshTheQueuesOfTheDecksTheyTouch) {
  writeCollection(3);
  auto store = makeStore();
  const Server::Deck nouns{kOther, QStringLiteral("Nouns"), {}, {}, {}, {}, {}};
  ASSERT_EQ(store->queue(verbs()).size(), 3u);
  ASSERT_EQ(store->queue(nouns).size(), 0u);
  // Two cloze deletions make two cards in Nouns; the Verbs queue is left unchanged.
  ASSERT_EQ(store->saveCloze(kOther, QStringLiteral("{{c1::Haus}} {{c2::Baum}}"), std::nullopt, {}), 2);
  EXPECT_EQ(store->queue(nouns).size(), 2u);
  EXPECT_EQ(store->cardCount(nouns), 2);
  EXPECT_EQ(store->queue(verbs()).size(), 3u);
  // Answering a card in Verbs leaves the Nouns queue as it was.
  ASSERT_TRUE(store->answer(cardID(2), 4, 1));
  EXPECT_EQ(store->queue(verbs()).size(), 2u);
  EXPECT_EQ(store->queue(nouns).size(), 2u);
  store->deleteDeck(kOther);
  EXPECT_TRUE(store->queue(nouns).empty());
}

TEST_F(StudyTest, AnEditedCardShowsInTheListsCountsAndQueuesOfEveryDeckItLeftOrJoined) {
  writeCollection(3);
  auto store = makeStore();
  const Server::Deck nouns{kOther, QStringLiteral("Nouns"), {}, {}, {}, {}, {}};
  ASSERT_EQ(store->cardsIn(verbs()).size(), 3);
  ASSERT_EQ(store->queue(nouns).size(), 0u);
  ASSERT_EQ(store->cardCount(nouns), 0);

  Server::Card edited = *store->card(cardID(0));
  edited.front = QStringLiteral("zebra");
  store->saveCard(edited);
  // After the edit, "zebra" sorts after "word 1" and "word 2", so it comes last.
  EXPECT_EQ(store->cardsIn(verbs()).back().front, QStringLiteral("zebra"));

  // Moving the card to Nouns must update counts, queues and lists in both decks.
  edited.deck_id = kOther;
  store->saveCard(edited);
  EXPECT_EQ(store->cardCount(verbs()), 2);
  EXPECT_EQ(store->queue(verbs()).size(), 2u);
  EXPECT_EQ(store->cardsIn(verbs()).size(), 2);
  EXPECT_EQ(store->cardCount(nouns), 1);
  EXPECT_EQ(store->queue(nouns).size(), 1u);
  ASSERT_EQ(store->cardsIn(nouns).size(), 1);
  EXPECT_EQ(store->cardsIn(nouns).front().front, QStringLiteral("zebra"));

  // Deleting the moved card empties Nouns and leaves Verbs at its two cards.
  store->deleteCard(cardID(0));
  EXPECT_EQ(store->cardCount(nouns), 0);
  EXPECT_TRUE(store->queue(nouns).empty());
  EXPECT_TRUE(store->cardsIn(nouns).isEmpty());
  EXPECT_EQ(store->queue(verbs()).size(), 2u);
}

TEST_F(StudyTest, CardsAreListedDigitsByValueCaseIgnoredThenByOrdinal) {
  LocalCollection collection;
  collection.decks.append(verbs());
  collection.cards.append(basic(1, kDeck, QStringLiteral("word 10"), 1));
  collection.cards.append(basic(2, kDeck, QStringLiteral("Word 2"), 2));
  collection.cards.append(basic(3, kDeck, QStringLiteral("apple"), 3));
  for (int ordinal : {2, 1}) {
    // The two cloze cards are appended with ordinal 2 first, so the listing has to re-sort them:
    // cardID(11), which has ordinal 1, comes before cardID(12).
    Server::Card cloze = basic(10 + ordinal, kDeck, {}, 4);
    cloze.front.reset();
    cloze.note_type = QStringLiteral("cloze");
    cloze.text = QStringLiteral("zu {{c1::Bonn}} {{c2::Köln}}");
    cloze.ordinal = ordinal;
    collection.cards.append(cloze);
  }
  collection.save(storage_);
  auto store = makeStore();
  QStringList order;
  for (const auto& card : store->cardsIn(verbs())) order.append(card.id);
  // "apple" comes before "Word 2", which comes before "word 10": case is ignored and the digits
  // compare as the numbers 2 and 10. The cloze cards share one text and follow in ordinal order.
  EXPECT_EQ(order.join(u' '), (QStringList{cardID(3), cardID(2), cardID(1), cardID(11), cardID(12)}.join(u' ')));
  EXPECT_EQ(store->cardCount(verbs()), 5);
  // The deck has no time of its own, so the glance uses the largest added_ms among its cards,
  // which is 4.
  EXPECT_EQ(store->glance(verbs()).updatedMs, qint64{4}) << "the latest card without a deck time";
}

TEST_F(StudyTest, CardsAreFoundInAnyCaseAndDecksOnlyExactly) {
  writeCollection(1);
  auto store = makeStore();
  // Card lookup ignores case, while deck lookup matches only the exact ID.
  EXPECT_TRUE(store->card(cardID(0).toUpper()).has_value());
  EXPECT_TRUE(store->deck(kDeck).has_value());
  EXPECT_FALSE(store->deck(kDeck.toUpper()).has_value());
}

TEST_F(StudyTest, LocalAnswerHistoryAndOwnDeviceAndDaysBought) {
  writeCollection(2);
  auto store = makeStore();
  ASSERT_TRUE(store->answer(cardID(0), 3, 1));
  const auto events = store->reviewEvents();
  ASSERT_EQ(events.size(), 1);
  // The device IDs are compared in lower case.
  EXPECT_EQ(store->ownDeviceIDs(), QSet<QString>{events[0].device_id.toString().toLower()});
  const auto days = store->daysBought(events[0]);
  ASSERT_TRUE(days.has_value());
  EXPECT_GE(*days, 1u);
  EXPECT_TRUE(store->priorityDecks().isEmpty()) << "no priorities without an account";
}

class SignedInStudyTest : public StoreTest {
 protected:
  SignedInStudyTest() {
    nlohmann::json cards = nlohmann::json::array();
    for (int n = 0; n < 6; ++n) {
      // Cards 0–2 go to d-first and 3–5 to d-after; added_ms equals n, so lower n is older.
      cards.push_back({{"id", cardID(n).toStdString()}, {"deck_id", n < 3 ? "d-first" : "d-after"}, {"ordinal", 1},
                       {"note_type", "basic"}, {"tags", ""}, {"front", "f"}, {"added_ms", n}});
    }
    // d-first has a limit of 2 and d-after a limit of 1; d-none, whose priority is "later", has no
    // cards and no limit.
    service.setCollection(kEmail, {{"config", {{"desired_retention", 0.9}, {"day_start_offset_min", 240}}},
                                   {"decks",
                                    {{{"id", "d-after"}, {"name", "B"}, {"priority", "after"}, {"new_cards_per_day", 1}},
                                     {{"id", "d-first"}, {"name", "A"}, {"priority", "first"}, {"new_cards_per_day", 2}},
                                     {{"id", "d-none"}, {"name", "C"}, {"priority", "later"}}}},
                                   {"cards", cards},
                                   {"seeds", nlohmann::json::array()},
                                   {"can_fix", true}});
  }
};

TEST_F(SignedInStudyTest, PriorityDecksComeFirstTierThenNameAndShareOneQueue) {
  auto store = signedInStore();
  const auto decks = store->priorityDecks();
  // Only the "first" and "after" decks are priority decks, and "first" comes before "after".
  ASSERT_EQ(decks.size(), 2);
  EXPECT_EQ(decks[0].id, QStringLiteral("d-first"));
  EXPECT_EQ(decks[1].id, QStringLiteral("d-after"));
  const auto limited = store->priorityQueue(decks, true);
  // The limited queue offers 2 cards from d-first and 1 from d-after, oldest first, so card 0
  // leads; unlimited, all 6 are offered, leaving 6 − 3 = 3 waiting.
  ASSERT_EQ(limited.size(), 3u) << "two of the first deck, one of the other";
  EXPECT_EQ(QString::fromStdString(limited[0].cardId), cardID(0));
  EXPECT_EQ(store->priorityQueue(decks, false).size(), 6u);
  EXPECT_EQ(store->priorityNewWaiting(decks), 3);
  EXPECT_TRUE(store->priorityQueue({*store->deck(QStringLiteral("d-none"))}, false).empty());
  EXPECT_FALSE(store->newPerDay().has_value()) << "the service sent no daily limit";
}

TEST_F(SignedInStudyTest, HistoryListsAPendingAnswerOnceAndNamesOnlyThisDevice) {
  auto store = signedInStore();
  // The first answer is synced and the second stays pending, yet each must appear exactly once in
  // the history.
  ASSERT_TRUE(store->answer(cardID(0), 3, 1));
  await(store->sync());
  ASSERT_TRUE(store->answer(cardID(1), 3, 1));
  const auto events = store->reviewEvents();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[1].card_id, cardID(1));
  EXPECT_EQ(store->ownDeviceIDs(), QSet<QString>{storedCredentials().deviceID.toLower()});
  // canFix mirrors the service's can_fix flag, which is true here.
  EXPECT_TRUE(store->canFix());
}

TEST_F(StudyTest, StudyCardsOfOneNoteShareANoteId) {
  Server::Card noted = basic(1, kDeck, QStringLiteral("a"), 0);
  noted.note_id = QStringLiteral("NOTE-1");
  Server::Card emptyNote = basic(2, kDeck, QStringLiteral("b"), 0);
  emptyNote.note_id = QString();
  // The cloze card carries an upper-case deck ID, yet the expected note key below uses kDeck as
  // given.
  Server::Card cloze = basic(3, kDeck.toUpper(), QStringLiteral("c"), 0);
  cloze.note_type = QStringLiteral("cloze");
  cloze.text = QStringLiteral("The {{c1::Sun}}");
  Server::Card clozeNoText = cloze;
  clozeNoText.text.reset();
  Server::Card clozeCased = cloze;
  clozeCased.note_type = QStringLiteral("Cloze");

  // An explicit note_id is lowercased; an empty one gives no note ID.
  EXPECT_EQ(Store::studyCard(noted).noteId, std::optional<std::string>("note-1"));
  EXPECT_EQ(Store::studyCard(emptyNote).noteId, std::nullopt);
  // A cloze card with no note_id is keyed by "cloze", its deck and its text; with no text, the
  // part after the second bar is empty. "Cloze" with a capital letter is not treated as cloze.
  EXPECT_EQ(Store::studyCard(cloze).noteId, "cloze|" + kDeck.toStdString() + "|The {{c1::Sun}}");
  EXPECT_EQ(Store::studyCard(clozeNoText).noteId, "cloze|" + kDeck.toStdString() + "|");
  EXPECT_EQ(Store::studyCard(clozeCased).noteId, std::nullopt);
  EXPECT_EQ(Store::studyCard(noted).cardId, cardID(1).toStdString());
}

TEST_F(StudyTest, SessionStepsCarryMissedCardsIntoTheNextRound) {
  writeCollection(3);
  auto store = makeStore();
  std::vector<StudyCard> first;
  for (int n = 0; n < 3; ++n) first.push_back(StudyCard{cardID(n).toStdString(), std::nullopt});
  std::vector<SessionAnswer> answers;
  // Each step is computed afresh from the round's cards and all answers so far; nothing is kept
  // between calls.
  auto step = store->sessionNext(first, answers, clockMs);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->cardId, first[0].cardId);
  EXPECT_EQ(step->roundSize, 3u);
  // Ratings 3, 1 and 3 end round one; only the card rated 1 comes back, as a round two of size 1.
  for (const quint8 rating : {3, 1, 3}) {
    answers.push_back(SessionAnswer{*step->cardId, rating});
    step = store->sessionNext(first, answers, clockMs);
    ASSERT_TRUE(step);
  }
  EXPECT_FALSE(step->done);
  EXPECT_EQ(step->round, 2u);
  EXPECT_EQ(step->roundSize, 1u);
  EXPECT_EQ(step->cardId, first[1].cardId);
  answers.push_back(SessionAnswer{*step->cardId, 3});
  step = store->sessionNext(first, answers, clockMs);
  ASSERT_TRUE(step);
  EXPECT_TRUE(step->done);
  // Done after four answers: three in round one and one in round two.
  EXPECT_EQ(step->answered, 4u);
}

}  // namespace
}  // namespace tessalo::test
