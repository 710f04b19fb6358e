// Edits of decks and cards of a collection kept on this computer: written and published at once.
#include "StoreFixture.h"


#include <cmath>
#include <limits>

namespace tessalo::test {
namespace {

// A 64-character picture string. The tests never look inside it; they only pass it to
// saveOcclusion as the picture of a note.
const QString kPicture = QString(64, u'a');

// Builds a box with the given ordinal. The defaults make a 0.2 by 0.2 box at (0.1, 0.1), inside
// the 0-to-1 range that BoxTest shows being enforced, so a default box needs no correction.
Server::Card::Shape box(qint64 ord, double x = 0.1, double y = 0.1, double w = 0.2, double h = 0.2) {
  return Server::Card::Shape{ord, x, y, w, h};
}

class EditsTest : public StoreTest {
 protected:
  // Reopens the collection file on each call instead of asking the store, so the checks see what
  // was really written rather than what is held in memory.
  LocalCollection onDisk() { return LocalCollection::open(storage_, clockMs).first; }
  // Keeps the written order of the note's cards. The picture-note test relies on this when it
  // treats before[1] as the card for box 2.
  QList<Server::Card> noteCards(const QString& note) {
    QList<Server::Card> cards;
    for (const auto& card : onDisk().cards) {
      if (card.note_id == note) cards.append(card);
    }
    return cards;
  }
};

TEST_F(EditsTest, DecksAreAddedTrimmedRenamedAndDeletedWithTheirCardsButNotTheirAnswers) {
  auto store = makeStore();
  // A name and a language made only of whitespace are trimmed away: the deck is still added, with
  // an empty name and no language.
  const auto deck = store->addDeck(QStringLiteral("  \n "), QStringLiteral("   "));
  ASSERT_TRUE(deck.has_value());
  EXPECT_EQ(deck->name, QString());
  EXPECT_FALSE(deck->language.has_value());
  EXPECT_FALSE(deck->updated_ms.has_value());
  EXPECT_EQ(store->decks().size(), 1);

  store->updateDeck(deck->id, QStringLiteral(" Verbs "), QStringLiteral(" de "));
  EXPECT_EQ(store->deck(deck->id)->name, QStringLiteral("Verbs"));
  EXPECT_EQ(store->deck(deck->id)->language, QStringLiteral("de"));
  EXPECT_FALSE(store->deck(deck->id)->updated_ms.has_value()) << "renaming does not touch the deck";

  const qint64 before = clockMs;
  // The deletions c1 and c3 make two cards. Their numbers need not run on from one another.
  ASSERT_EQ(store->saveCloze(deck->id, QStringLiteral("{{c1::Bonn}} is on the {{c3::Rhine}}"), std::nullopt, {}), 2);
  EXPECT_GE(store->deck(deck->id)->updated_ms.value_or(0), before) << "a new card touches its deck";
  // Records one answer, so that deleting the deck can be shown to remove the cards from memory and
  // disk while the review stays in the file.
  ASSERT_TRUE(store->answer(store->cards().first().id, 3, 1));
  store->deleteDeck(deck->id);
  EXPECT_TRUE(store->decks().isEmpty());
  EXPECT_TRUE(store->cards().isEmpty());
  EXPECT_TRUE(onDisk().cards.isEmpty());
  EXPECT_EQ(onDisk().reviews.size(), 1);
}

TEST_F(EditsTest, ClozeTextMakesOneCardPerDeletionAndNoneWithoutDeletions) {
  auto store = makeStore();
  const auto deck = *store->addDeck(QStringLiteral("Cities"), std::nullopt);
  // Text without any {{cN::...}} deletion makes no card, returns 0 and writes nothing.
  EXPECT_EQ(store->saveCloze(deck.id, QStringLiteral("no deletions here"), std::nullopt, {}), 0);
  EXPECT_TRUE(onDisk().cards.isEmpty());
  ASSERT_EQ(store->saveCloze(deck.id, QStringLiteral("{{c1::Bonn}} {{c3::Köln}}"), QStringLiteral("x"), QStringLiteral("t")), 2);
  const auto cards = onDisk().cards;
  ASSERT_EQ(cards.size(), 2);
  // Ordinals follow the cN numbers in the text, 1 and 3, not the positions 1 and 2.
  EXPECT_EQ(cards[0].ordinal, 1);
  EXPECT_EQ(cards[1].ordinal, 3);
  EXPECT_NE(cards[0].id, cards[1].id);
  // Cloze cards get no note id, unlike picture cards saved with one.
  EXPECT_FALSE(cards[0].note_id.has_value());
  EXPECT_EQ(cards[0].note_type, QStringLiteral("cloze"));
  EXPECT_EQ(cards[0].extra, QStringLiteral("x"));
  EXPECT_EQ(store->queue(deck).size(), 2u);
}

// Saving a card whose id is already stored replaces it where it stands. After three saves the file
// holds two cards, and the changed first card is still at index 0.
TEST_F(EditsTest, SavedCardReplacesInPlaceAndDeletedCardTouchesItsDeck) {
  auto store = makeStore();
  const auto deck = *store->addDeck(QStringLiteral("Words"), std::nullopt);
  Server::Card first;
  first.id = QStringLiteral("4e2f5d71-3a72-4fb1-8c3d-000000000001");
  first.deck_id = deck.id;
  first.note_type = QStringLiteral("basic");
  first.front = QStringLiteral("one");
  Server::Card second = first;
  second.id = QStringLiteral("4e2f5d71-3a72-4fb1-8c3d-000000000002");
  store->saveCard(first);
  store->saveCard(second);
  first.front = QStringLiteral("changed");
  store->saveCard(first);
  ASSERT_EQ(onDisk().cards.size(), 2);
  EXPECT_EQ(onDisk().cards[0].front, QStringLiteral("changed"));
  const qint64 saved = *store->deck(deck.id)->updated_ms;
  // The save stamped the deck with the fake clock as it was. The clock then moves 5 ms, so a stamp
  // from the delete can be told apart.
  EXPECT_EQ(saved, clockMs);
  clockMs += 5;
  store->deleteCard(first.id);
  EXPECT_EQ(store->cards().size(), 1);
  EXPECT_EQ(store->deck(deck.id)->updated_ms, clockMs);
  // No card has this note id, and both cards were saved without one, so the remaining card stays.
  store->deleteNote(QStringLiteral("no such note"));
  EXPECT_EQ(store->cards().size(), 1) << "cards without a note id stay";
}

TEST_F(EditsTest, PictureNoteSuspendsARemovedBoxAndGivesTheSameCardBack) {
  auto store = makeStore();
  const auto deck = *store->addDeck(QStringLiteral("Maps"), std::nullopt);
  const QString note = QStringLiteral("5f3a6e82-4b83-4c02-9d4e-000000000001");
  // Three boxes make three cards under the given note id, one for each box.
  ASSERT_EQ(store->saveOcclusion(deck.id, note, kPicture, 0.5, {box(1), box(2), box(3)}, std::nullopt, {}), 3);
  const auto before = noteCards(note);
  ASSERT_EQ(before.size(), 3);

  clockMs += 5000;
  // Box 2 is dropped: 2 cards count as saved, but the file still holds 3. Each card now lists the
  // two remaining boxes, and only the ordinal 2 card is suspended.
  ASSERT_EQ(store->saveOcclusion(deck.id, note, kPicture, 0.5, {box(1), box(3)}, std::nullopt, {}), 2);
  auto after = noteCards(note);
  ASSERT_EQ(after.size(), 3);
  for (const auto& card : after) {
    EXPECT_EQ(card.shapes->size(), 2);
    EXPECT_EQ(card.added_ms, before[0].added_ms);
    EXPECT_EQ(card.suspended.value_or(false), card.ordinal == 2) << card.ordinal;
  }
  // store->card finds only published cards, and the suspended one is left out.
  EXPECT_FALSE(store->card(before[1].id).has_value()) << "a suspended card is not published";

  // Adding box 2 back returns the same card id. Its suspended field is cleared entirely, not set
  // to false.
  ASSERT_EQ(store->saveOcclusion(deck.id, note, kPicture, 0.5, {box(1), box(2), box(3)}, std::nullopt, {}), 3);
  after = noteCards(note);
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after[1].id, before[1].id);
  EXPECT_FALSE(after[1].suspended.has_value());

  // Deleting the note removes all of its cards, including any that were suspended.
  store->deleteNote(note);
  EXPECT_TRUE(noteCards(note).isEmpty());
}

// One row of BoxTest: given is the box passed in, and saved is the box expected in the written
// card. name becomes the test's name.
struct BoxRow {
  const char* name;
  Server::Card::Shape given;
  Server::Card::Shape saved;
};

class BoxTest : public EditsTest, public ::testing::WithParamInterface<BoxRow> {};

TEST_P(BoxTest, BoxesAreBroughtInsideThePicture) {
  auto store = makeStore();
  const auto deck = *store->addDeck(QStringLiteral("Maps"), std::nullopt);
  ASSERT_EQ(store->saveOcclusion(deck.id, std::nullopt, kPicture, 1, {GetParam().given}, std::nullopt, {}), 1);
  // Only the first shape of the single card made is compared.
  EXPECT_EQ(onDisk().cards[0].shapes->value(0), GetParam().saved);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Worked rows: a width of 0 is widened to 0.005. x = -0.2 moves to 0 and keeps its 0.2 width. A
// height of 2 is cut to 1, even though y is 0.1. A NaN x becomes 0 and a NaN width becomes 0.005.
// The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Shapes, BoxTest,
                         ::testing::Values(BoxRow{"zeroWidth", box(1, 0.1, 0.1, 0, 0.2), box(1, 0.1, 0.1, 0.005, 0.2)},
                                           BoxRow{"leftOfThePicture", box(1, -0.2, 0.1), box(1, 0, 0.1)},
                                           BoxRow{"tooHigh", box(1, 0.1, 0.1, 0.2, 2), box(1, 0.1, 0.1, 0.2, 1)},
                                           BoxRow{"notANumber", box(1, nan, 0.1, nan, 0.2), box(1, 0, 0.1, 0.005, 0.2)}),
                         [](const auto& info) { return std::string(info.param.name); });

// With an account, these local edits are refused. addDeck returns nothing, both saves return 0,
// and deleteDeck leaves the fixture's one deck with its three cards.
TEST_F(EditsTest, SignedInEditsChangeNothing) {
  auto store = signedInStore();
  EXPECT_FALSE(store->addDeck(QStringLiteral("New"), std::nullopt).has_value());
  EXPECT_EQ(store->saveCloze(kDeck, QStringLiteral("{{c1::x}}"), std::nullopt, {}), 0);
  EXPECT_EQ(store->saveOcclusion(kDeck, std::nullopt, kPicture, 1, {box(1)}, std::nullopt, {}), 0);
  store->deleteDeck(kDeck);
  EXPECT_EQ(store->decks().size(), 1);
  EXPECT_EQ(store->cards().size(), 3);
}

}  // namespace
}  // namespace tessalo::test
