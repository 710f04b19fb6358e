// ReviewEvent: one answer, an immutable value whose id is derived from its own contents, so the
// same answer recorded twice (on two devices, or merged twice) has one id.
#pragma once

#include <array>
#include <compare>
#include <memory>
#include <type_traits>
#include <cstdint>
#include <optional>
#include <string_view>

#include "large_block.h"
#include "uuid.h"

namespace tessalo::core {

enum class Rating : std::uint8_t { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// The rating a byte stands for; none for anything but 1 to 4.
std::optional<Rating> rating_from_byte(std::int64_t value);

// The log's order: by time, then by id bytes.
struct EventKey {
  std::int64_t at_ms = 0;
  Uuid id;
  friend auto operator<=>(const EventKey&, const EventKey&) = default;
  friend bool operator==(const EventKey&, const EventKey&) = default;
};

struct ReviewEvent {
  Uuid id;
  Uuid card;
  std::int64_t at_ms = 0;
  Uuid device;  // nil when no device was given
  std::uint32_t duration_ms = 0;
  Rating rating = Rating::Good;

  static ReviewEvent make(const Uuid& card, std::int64_t at_ms, Rating rating,
                          std::uint32_t duration_ms, const Uuid& device);

  EventKey key() const { return {at_ms, id}; }
  friend bool operator==(const ReviewEvent&, const ReviewEvent&) = default;
};

// Room for events, left unwritten until each is placed there: the threads that place them share
// the cost of touching fresh memory. Events need no destruction, so the room frees only memory.
class EventRoom {
 public:
  explicit EventRoom(std::size_t capacity, std::size_t large_from = LargeBlock::large_from);
  ReviewEvent* data() const { return static_cast<ReviewEvent*>(block_.data()); }
  std::size_t capacity() const { return capacity_; }

 private:
  LargeBlock block_;
  std::size_t capacity_ = 0;
};

// The namespace under which event ids are derived.
const Uuid& review_event_namespace();

// The name an event's id is derived from: card|at_ms|rating|device. Kept on the stack, since a
// collection being opened derives a million of them.
class ReviewEventName {
 public:
  ReviewEventName(const Uuid& card, std::int64_t at_ms, Rating rating, const Uuid& device);
  std::string_view text() const { return {text_.data(), size_}; }

 private:
  // Two ids, the widest 64-bit number, the widest rating byte and three bars.
  std::array<char, 2 * Uuid::text_size + 20 + 3 + 3> text_;
  std::size_t size_ = 0;
};

}  // namespace tessalo::core
