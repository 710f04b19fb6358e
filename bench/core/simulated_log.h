// Review events of a simulated collection, the same on every run (fixed seed): `count` answers
// spread over `cards` cards, about 30 s apart.
#pragma once

#include <random>
#include <vector>

#include "event.h"

namespace tessalo::core {

inline std::vector<ReviewEvent> simulated_events(std::size_t count, std::size_t cards) {
  std::mt19937_64 random(42);
  std::vector<Uuid> card_ids(cards);
  for (auto& id : card_ids) {
    for (auto& b : id.bytes) b = static_cast<std::uint8_t>(random());
  }
  std::vector<ReviewEvent> events;
  events.reserve(count);
  std::int64_t at = 1'600'000'000'000;
  for (std::size_t i = 0; i < count; ++i) {
    at += static_cast<std::int64_t>(random() % 60'000);
    auto rating = static_cast<Rating>(1 + random() % 4);
    events.push_back(ReviewEvent::make(card_ids[random() % cards], at, rating, 3000, Uuid::nil()));
  }
  return events;
}

}  // namespace tessalo::core
