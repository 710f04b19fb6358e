#include "event.h"

namespace tessalo::core {

std::optional<Rating> rating_from_byte(std::int64_t value) {
  if (value < 1 || value > 4) return std::nullopt;
  return static_cast<Rating>(value);
}

const Uuid& review_event_namespace() {
  static const Uuid id = uuid_constant("74657373-616c-6f00-7265-766965770001");
  return id;
}

std::string review_event_name(const Uuid& card, std::int64_t at_ms, Rating rating,
                              const Uuid& device) {
  std::string name = card.to_string();
  name += '|';
  name += std::to_string(at_ms);
  name += '|';
  name += std::to_string(static_cast<int>(rating));
  name += '|';
  name += device.to_string();
  return name;
}

ReviewEvent ReviewEvent::make(const Uuid& card, std::int64_t at_ms, Rating rating,
                              std::uint32_t duration_ms, const Uuid& device) {
  ReviewEvent event;
  event.id = Uuid::name_based_v5(review_event_namespace(),
                                 review_event_name(card, at_ms, rating, device));
  event.card = card;
  event.at_ms = at_ms;
  event.device = device;
  event.duration_ms = duration_ms;
  event.rating = rating;
  return event;
}

}  // namespace tessalo::core
