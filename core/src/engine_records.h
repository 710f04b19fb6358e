// The plain records the Engine object takes and returns: ids as text, times in milliseconds. The
// export layer checks each member against the interface table when it generates their codecs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessalo::core::api {

struct Review {
  std::string id;
  std::string card_id;
  std::int64_t at_ms = 0;
  std::uint8_t rating = 0;
  std::uint32_t duration_ms = 0;
  std::string device_id;
  friend bool operator==(const Review&, const Review&) = default;
};

// A Review whose texts stay where they arrived: a collection being opened hands over a million
// answers, which as Reviews would each own three strings first.
struct ReviewText {
  std::string_view id;
  std::string_view card_id;
  std::int64_t at_ms = 0;
  std::uint8_t rating = 0;
  std::uint32_t duration_ms = 0;
  std::string_view device_id;
};

struct Seed {
  std::string card_id;
  float ease_factor = 0;
  float interval_days = 0;
  std::int64_t last_reviewed_ms = 0;
  std::uint32_t reps = 0;
  std::uint32_t lapses = 0;
  friend bool operator==(const Seed&, const Seed&) = default;
};

struct StudyCard {
  std::string card_id;
  std::optional<std::string> note_id;
  friend bool operator==(const StudyCard&, const StudyCard&) = default;
};

// A StudyCard whose texts stay where they arrived: a deck's queue hands over thousands of cards.
struct StudyCardText {
  std::string_view card_id;
  std::optional<std::string_view> note_id;
};

struct PriorityGroup {
  std::uint32_t tier = 0;
  std::optional<std::uint32_t> new_limit;
  std::vector<StudyCard> cards;
  friend bool operator==(const PriorityGroup&, const PriorityGroup&) = default;
};

struct EventKey {
  std::string id;
  std::string card_id;
  std::int64_t at_ms = 0;
  friend bool operator==(const EventKey&, const EventKey&) = default;
};

struct SessionAnswer {
  std::string card_id;
  std::uint8_t rating = 0;
  friend bool operator==(const SessionAnswer&, const SessionAnswer&) = default;
};

// A card's status. The engine makes it with its own id and previews first (Engine::Status), so
// that a queue of thousands is written where it goes without a string per card.
template <class Id, class Previews>
struct CardStatusOf {
  Id card_id;
  std::uint32_t reviews = 0;
  std::uint32_t lapses = 0;
  std::optional<std::int64_t> due_day;
  std::optional<std::uint32_t> interval_days;
  std::optional<float> stability;
  bool is_new = false;
  bool is_due = false;
  bool from_import = false;
  std::optional<Previews> previews;
  friend bool operator==(const CardStatusOf&, const CardStatusOf&) = default;
};
using CardStatus = CardStatusOf<std::string, std::vector<std::uint32_t>>;

struct SessionStep {
  bool done = false;
  std::optional<std::string> card_id;
  std::uint32_t round = 0;
  std::uint32_t index = 0;
  std::uint32_t round_size = 0;
  std::uint32_t missed = 0;
  std::uint32_t answered = 0;
  friend bool operator==(const SessionStep&, const SessionStep&) = default;
};

struct DeckGlance {
  std::optional<std::uint8_t> mastery;
  std::optional<std::int64_t> last_studied_ms;
  friend bool operator==(const DeckGlance&, const DeckGlance&) = default;
};

struct Fit {
  std::vector<float> parameters;
  std::uint32_t reviews_used = 0;
  std::uint32_t cards_used = 0;
  std::uint32_t reviews = 0;
  std::uint32_t needed = 0;
  std::optional<std::string> failure;
  friend bool operator==(const Fit&, const Fit&) = default;
};

}  // namespace tessalo::core::api
