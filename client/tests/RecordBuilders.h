// Small builders of wire records for tests that only care about a few fields.
#pragma once

#include "records/ServerRecords.h"

namespace tessalo::test {

inline wire::Card card(const char* id, const char* deck, const char* type, qint64 ordinal = 0) {
  wire::Card card;
  card.id = QString::fromUtf8(id);
  card.deck_id = QString::fromUtf8(deck);
  card.note_type = QString::fromUtf8(type);
  card.ordinal = ordinal;
  return card;
}

}  // namespace tessalo::test
