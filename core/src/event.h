// ReviewEvent: one answer, an immutable value whose id is derived from its own contents, so the
// same answer recorded twice (on two devices, or merged twice) has one id.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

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

// The namespace under which event ids are derived.
const Uuid& review_event_namespace();

// The name an event's id is derived from: card|at_ms|rating|device.
std::string review_event_name(const Uuid& card, std::int64_t at_ms, Rating rating,
                              const Uuid& device);

}  // namespace tessalo::core
