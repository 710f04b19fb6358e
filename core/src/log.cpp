#include "log.h"

#include <algorithm>

namespace tessalo::core {

ReviewLog::ReviewLog(const ReviewLog& other) : events_(other.events_) {
  for (const auto& [key, event] : events_) index(event);
}

ReviewLog& ReviewLog::operator=(const ReviewLog& other) {
  if (this != &other) {
    ReviewLog copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void ReviewLog::index(const ReviewEvent& stored) {
  auto& list = by_card_[stored.card];
  // Answers nearly always arrive in time order, so the common case is an append at the end.
  if (list.empty() || list.back()->key() < stored.key()) {
    list.push_back(&stored);
    return;
  }
  auto place = std::upper_bound(list.begin(), list.end(), stored.key(),
                                [](const EventKey& key, const ReviewEvent* e) { return key < e->key(); });
  list.insert(place, &stored);
}

bool ReviewLog::append(const ReviewEvent& event) {
  auto [place, inserted] = events_.try_emplace(event.key(), event);
  if (!inserted) {
    place->second = event;
    return false;
  }
  index(place->second);
  return true;
}

MergeCounts ReviewLog::merge(const ReviewLog& other) {
  MergeCounts counts;
  counts.before = len();
  for (const auto& [key, event] : other.events_) {
    if (append(event)) ++counts.added;
  }
  counts.skipped = other.len() - counts.added;
  counts.after = len();
  return counts;
}

ReviewLog ReviewLog::since(std::int64_t at_ms) const {
  ReviewLog copy;
  for (auto it = events_.lower_bound(EventKey{at_ms, Uuid::nil()}); it != events_.end(); ++it) {
    copy.append(it->second);
  }
  return copy;
}

std::optional<std::int64_t> ReviewLog::latest_at_ms() const {
  if (events_.empty()) return std::nullopt;
  return events_.rbegin()->first.at_ms;
}

std::uint64_t ReviewLog::fingerprint() const {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const auto& [key, event] : events_) {
    for (std::uint8_t byte : key.id.bytes) {
      h ^= byte;
      h *= 0x100000001b3ULL;
    }
  }
  return h;
}

std::vector<Uuid> ReviewLog::card_ids() const {
  std::vector<Uuid> ids;
  ids.reserve(by_card_.size());
  for (const auto& [card, events] : by_card_) ids.push_back(card);
  return ids;
}

std::span<const ReviewEvent* const> ReviewLog::for_card(const Uuid& card) const {
  auto found = by_card_.find(card);
  if (found == by_card_.end()) return {};
  return found->second;
}

}  // namespace tessalo::core
