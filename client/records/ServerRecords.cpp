/*
 * Gives decks a priority tier and lets reviews, decks, cards and shapes serve as keys in Qt hashed
 * containers.
 */
#include "ServerRecords.h"

namespace tessalo::wire {

// Matching is exact and case-sensitive, so "First" yields nothing.
std::optional<quint32> Deck::priorityTier() const {
  if (priority == QLatin1String("first")) return 0;
  if (priority == QLatin1String("after")) return 1;
  return std::nullopt;
}

// Hashes follow each record's `members` list.
size_t qHash(const Review& review, size_t seed) { return json::hashValue(review, seed); }
size_t qHash(const Deck& deck, size_t seed) { return json::hashValue(deck, seed); }
size_t qHash(const Card& card, size_t seed) { return json::hashValue(card, seed); }
size_t qHash(const Card::Shape& shape, size_t seed) { return json::hashValue(shape, seed); }

}  // namespace tessalo::wire
