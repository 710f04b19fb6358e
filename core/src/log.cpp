#include "log.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace tessalo::core {
namespace {

bool by_key(const ReviewEvent* a, const ReviewEvent* b) { return a->key() < b->key(); }

// Event ids are SHA-1 output, so their leading bytes already spread well.
std::size_t hash_of(const EventKey& key) {
  std::uint64_t head = 0;
  std::memcpy(&head, key.id.bytes.data(), sizeof head);
  return static_cast<std::size_t>(head ^ (static_cast<std::uint64_t>(key.at_ms) * 0x9e3779b97f4a7c15ULL));
}

// Keeps a list in log order: answers nearly always arrive in time order, so the common case is an
// append at the end.
void insert_in_order(std::vector<const ReviewEvent*>& list, const ReviewEvent* event) {
  if (list.empty() || list.back()->key() < event->key()) {
    list.push_back(event);
    return;
  }
  list.insert(std::upper_bound(list.begin(), list.end(), event, by_key), event);
}

}  // namespace

ReviewLog::ReviewLog(const ReviewLog& other) {
  order_.reserve(other.len());
  make_room(other.len());
  for (const ReviewEvent* event : other.order_) add(*event, true);
}

ReviewLog& ReviewLog::operator=(const ReviewLog& other) {
  if (this != &other) {
    ReviewLog copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ReviewEvent** ReviewLog::slot_of(const EventKey& key) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash_of(key) & mask;; at = (at + 1) & mask) {
    ReviewEvent*& slot = slots_[at];
    if (slot == nullptr || slot->key() == key) return &slot;
  }
}

void ReviewLog::make_room(std::size_t events) {
  if (2 * events <= slots_.size()) return;
  std::size_t size = std::max<std::size_t>(64, slots_.size());
  while (2 * events > size) size *= 2;
  std::vector<ReviewEvent*> old = std::move(slots_);
  slots_.assign(size, nullptr);
  for (ReviewEvent* event : old) {
    if (event != nullptr) *slot_of(event->key()) = event;
  }
}

void ReviewLog::FreeChunk::operator()(ReviewEvent* chunk) const { ::operator delete(chunk); }

ReviewEvent* ReviewLog::store(const ReviewEvent& event) {
  static_assert(std::is_trivially_copyable_v<ReviewEvent> && std::is_trivially_destructible_v<ReviewEvent>);
  if (stored_ % chunk_size == 0) {
    chunks_.emplace_back(static_cast<ReviewEvent*>(::operator new(chunk_size * sizeof(ReviewEvent))));
  }
  ReviewEvent* place = new (chunks_.back().get() + stored_ % chunk_size) ReviewEvent(event);
  ++stored_;
  return place;
}

bool ReviewLog::add(const ReviewEvent& event, bool in_place) {
  make_room(order_.size() + 1);
  ReviewEvent** slot = slot_of(event.key());
  if (*slot != nullptr) {
    **slot = event;
    return false;
  }
  ReviewEvent* stored = store(event);
  *slot = stored;
  if (in_place) {
    insert_in_order(order_, stored);
  } else {
    order_.push_back(stored);
  }
  CardEvents& card = by_card_[stored->card];
  if (card.list.empty() || card.last < stored->key()) {
    card.list.push_back(stored);
    card.last = stored->key();
  } else {
    insert_in_order(card.list, stored);
  }
  return true;
}

void ReviewLog::settle_order(std::size_t first_new) {
  auto middle = order_.begin() + static_cast<std::ptrdiff_t>(first_new);
  if (!std::is_sorted(middle, order_.end(), by_key)) std::sort(middle, order_.end(), by_key);
  if (middle == order_.begin() || middle == order_.end() || by_key(*(middle - 1), *middle)) return;
  std::inplace_merge(order_.begin(), middle, order_.end(), by_key);
}

bool ReviewLog::append(const ReviewEvent& event) { return add(event, true); }

MergeCounts ReviewLog::merge(const ReviewLog& other) {
  std::vector<ReviewEvent> events;
  events.reserve(other.len());
  for (const ReviewEvent* event : other.order_) events.push_back(*event);
  return merge(events);
}

MergeCounts ReviewLog::merge(std::span<const ReviewEvent> events) {
  MergeCounts counts;
  counts.before = len();
  order_.reserve(order_.size() + events.size());
  make_room(order_.size() + events.size());
  for (const ReviewEvent& event : events) {
    if (add(event, false)) ++counts.added;
  }
  settle_order(counts.before);
  counts.skipped = events.size() - counts.added;
  counts.after = len();
  return counts;
}

ReviewLog::Order ReviewLog::from(std::int64_t at_ms) const {
  auto first = std::lower_bound(order_.begin(), order_.end(), at_ms,
                                [](const ReviewEvent* e, std::int64_t at) { return e->at_ms < at; });
  return Order(order_).subspan(static_cast<std::size_t>(first - order_.begin()));
}

ReviewLog ReviewLog::since(std::int64_t at_ms) const {
  ReviewLog copy;
  for (const ReviewEvent* event : from(at_ms)) copy.add(*event, true);
  return copy;
}

std::optional<std::int64_t> ReviewLog::latest_at_ms() const {
  if (order_.empty()) return std::nullopt;
  return order_.back()->at_ms;
}

std::uint64_t ReviewLog::fingerprint() const {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const ReviewEvent* event : order_) {
    for (std::uint8_t byte : event->id.bytes) {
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
  std::sort(ids.begin(), ids.end());
  return ids;
}

ReviewLog::Order ReviewLog::for_card(const Uuid& card) const {
  auto found = by_card_.find(card);
  if (found == by_card_.end()) return {};
  return found->second.list;
}

}  // namespace tessalo::core
