// What importing a read Anki package would bring in, counted against the cards the user's
// collection already holds. Changes nothing; a plain function of its inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "anki.h"
#include "uuid.h"

namespace tessalo::core::anki {

struct AnkiPlan {
  std::uint64_t decks = 0;          // decks worth showing
  std::uint64_t notesTotal = 0;     // notes in the package
  std::uint64_t cardsTotal = 0;     // cards in the package
  std::uint64_t notesKept = 0;      // distinct note ids the import takes
  std::uint64_t cardsKept = 0;      // distinct card ids whose note is taken
  std::uint64_t notesMatched = 0;   // notes an earlier import already brought in
  std::uint64_t reviews = 0;        // review entries of taken cards
  std::uint64_t seeds = 0;          // scheduling seeds of taken cards
  bool history = false;             // the package has review history

  friend bool operator==(const AnkiPlan&, const AnkiPlan&) = default;
};

// `user` prefixes note names (see note_uuid); `existing` holds the card ids already present.
AnkiPlan plan(const Collection& collection, std::optional<std::string_view> user,
              const std::unordered_set<Uuid>& existing);

}  // namespace tessalo::core::anki
