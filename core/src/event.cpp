/*
 * Turns a byte into a rating, sets aside unwritten room for events, and builds each event with an
 * id derived as a name-based v5 UUID from the text card|at_ms|rating|device under one fixed
 * namespace, so equal contents always give an equal id.
 */
#include "event.h"

#include <charconv>
#include <new>

namespace tessalo::core {

std::optional<Rating> rating_from_byte(std::int64_t value) {
  // The check runs on the full 64-bit value, so 0, negatives and values such as 260 give none
  // instead of being cut to a byte first.
  if (value < 1 || value > 4) return std::nullopt;
  return static_cast<Rating>(value);
}

EventRoom::EventRoom(std::size_t capacity, std::size_t large_from)
    : block_(capacity * sizeof(ReviewEvent), LargeBlock::Fill::unwritten, large_from), capacity_(capacity) {
  // The room is handed out unwritten and later freed as plain memory, so events must be placeable
  // by copying bytes and must need no destructor.
  static_assert(std::is_trivially_copyable_v<ReviewEvent> && std::is_trivially_destructible_v<ReviewEvent>);
}

const Uuid& review_event_namespace() {
  static const Uuid id = uuid_constant("74657373-616c-6f00-7265-766965770001");
  return id;
}

ReviewEventName::ReviewEventName(const Uuid& card, std::int64_t at_ms, Rating rating,
                                 const Uuid& device) {
  char* at = text_.data();
  char* const end = at + text_.size();
  card.write_text(at);
  at += Uuid::text_size;
  *at++ = '|';
  // The buffer leaves 20 characters for this number, enough for the widest value,
  // -9223372036854775808.
  at = std::to_chars(at, end, at_ms).ptr;
  *at++ = '|';
  at = std::to_chars(at, end, static_cast<int>(rating)).ptr;
  *at++ = '|';
  device.write_text(at);
  size_ = static_cast<std::size_t>(at + Uuid::text_size - text_.data());
}

ReviewEvent ReviewEvent::make(const Uuid& card, std::int64_t at_ms, Rating rating,
                              std::uint32_t duration_ms, const Uuid& device) {
  ReviewEvent event;
  const ReviewEventName name(card, at_ms, rating, device);
  // Duration is not part of the name, so two answers differing only in duration_ms get the same
  // id.
  event.id = Uuid::name_based_v5(review_event_namespace(), name.text());
  event.card = card;
  event.at_ms = at_ms;
  event.device = device;
  event.duration_ms = duration_ms;
  event.rating = rating;
  return event;
}

}  // namespace tessalo::core
