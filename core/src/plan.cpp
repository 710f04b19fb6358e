/*
 * Counts what importing a collection would bring, without changing anything: note and card totals,
 * notes already present in `existing`, reviews and seeds of kept cards, and decks worth listing.
 * Card ordinals are grouped by note first, so each note can be tested under ids made with and
 * without the user.
 */
#include "plan.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "id_hash.h"

namespace tessalo::core::anki {

namespace {

// A deck name is worth showing when some part between "::" separators is not empty.
bool has_named_part(std::string_view name) {
  // "::" gives a separator at 0, then start 2, which equals the size, so it is not counted; "A::"
  // has a separator at 1, past start, so it is counted.
  std::size_t start = 0;
  while (true) {
    const std::size_t separator = name.find("::", start);
    if (separator == std::string_view::npos) return start < name.size();
    if (separator > start) return true;
    start = separator + 2;
  }
}

bool is_matched(const Note& note, const std::vector<std::int64_t>& ordinals,
                std::optional<std::string_view> user, const std::unordered_set<Uuid>& existing) {
  // A note without cards has no card ids to look up, so it never matches.
  if (ordinals.empty()) return false;
  // Both ids are tried, so a card that was imported with or without the user counts.
  const Uuid with_user = note_uuid(note.guid, user);
  const Uuid without_user = note_uuid(note.guid, std::nullopt);
  for (const std::int64_t ord : ordinals) {
    if (existing.contains(card_uuid(with_user, ord)) || existing.contains(card_uuid(without_user, ord))) {
      return true;
    }
  }
  return false;
}

}  // namespace

AnkiPlan plan(const Collection& collection, std::optional<std::string_view> user,
              const std::unordered_set<Uuid>& existing) {
  std::unordered_map<std::int64_t, std::vector<std::int64_t>, KeyedNumberHash> ordinals_by_note;
  for (const Card& card : collection.cards) ordinals_by_note[card.note_id].push_back(card.ord);

  AnkiPlan result;
  std::unordered_set<std::int64_t, KeyedNumberHash> taken_notes;
  // A shared empty list lets a note without cards be tested without operator[] inserting an entry
  // into the map.
  static const std::vector<std::int64_t> no_ordinals;
  for (const Note& note : collection.notes) {
    const auto found = ordinals_by_note.find(note.id);
    if (is_matched(note, found == ordinals_by_note.end() ? no_ordinals : found->second, user, existing)) {
      ++result.notesMatched;
    }
    taken_notes.insert(note.id);
  }

  std::unordered_set<std::int64_t, KeyedNumberHash> taken_cards;
  std::unordered_set<std::int64_t, KeyedNumberHash> card_decks;
  for (const Card& card : collection.cards) {
    // Cards whose note is absent are not kept, but every card's deck still counts as used.
    if (taken_notes.contains(card.note_id)) taken_cards.insert(card.id);
    card_decks.insert(card.deck_id);
  }
  for (const Review& review : collection.reviews) {
    if (taken_cards.contains(review.card_id)) ++result.reviews;
  }
  for (const SeedSource& seed : collection.seeds()) {
    if (taken_cards.contains(seed.card_id)) ++result.seeds;
  }
  for (const Deck& deck : collection.decks) {
    // The deck with id 1 counts only when some card is in it.
    const bool empty_default = deck.id == 1 && !card_decks.contains(1);
    if (!empty_default && has_named_part(deck.name)) ++result.decks;
  }
  result.notesTotal = collection.notes.size();
  result.cardsTotal = collection.cards.size();
  result.notesKept = taken_notes.size();
  result.cardsKept = taken_cards.size();
  result.history = collection.history;
  return result;
}

}  // namespace tessalo::core::anki
