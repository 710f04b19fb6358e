// Study sessions: the cards a session or queue works with, the reproducible order of a round, and
// the replay of a session's answers over its rounds. Stateless pure functions, safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "event.h"
#include "uuid.h"

namespace tessalo::core {

// A card and its sibling group: cards of one note share a group; a card without a note is its own.
struct SessionCard {
  Uuid card;
  Uuid group;

  // Absent when `card` is not UUID text. `group` is trimmed of Unicode white space; blank or
  // absent means the card itself, UUID text means that id, any other text a name-based id.
  static std::optional<SessionCard> parse(std::string_view card,
                                          std::optional<std::string_view> group);

  friend bool operator==(const SessionCard&, const SessionCard&) = default;
};

// Where a session stands. Without a card the session is done; `round` and `answered` then tell
// how it ended, and `index`, `round_size` and `missed` are 0.
struct SessionStep {
  std::optional<SessionCard> card;
  std::uint32_t round = 1;
  std::uint32_t index = 0;       // cards of this round already answered
  std::uint32_t round_size = 0;  // cards in this round
  std::uint32_t missed = 0;      // cards of this round answered Again so far
  std::uint32_t answered = 0;    // answers that advanced the session

  bool done() const { return !card.has_value(); }
  friend bool operator==(const SessionStep&, const SessionStep&) = default;
};

using SessionAnswer = std::pair<Uuid, Rating>;

namespace session {

// Replays `answers` over the rounds that start with `first` (kept as given, repeats included).
// Every later round is the previous round's Again cards in the order arrange() gives for `day`.
SessionStep next(std::span<const SessionCard> first, std::span<const SessionAnswer> answers,
                 std::int64_t day);

// The same cards, each once, in an order fixed by the set of card ids, `day` and `round`, with
// siblings spread apart where the mix of groups allows.
std::vector<SessionCard> arrange(std::span<const SessionCard> cards, std::int64_t day,
                                 std::uint32_t round);

}  // namespace session
}  // namespace tessalo::core
