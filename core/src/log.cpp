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

// Sorts a range whose events are at most a few places from their own, as answers in arrival
// order are; false, with the range left in some order, when it is further from sorted than that.
template <class Iterator>
bool nearly_sorted(Iterator first, Iterator last) {
  std::size_t moves_left = 8 * static_cast<std::size_t>(last - first);
  for (Iterator at = first; at != last; ++at) {
    const ReviewEvent* event = *at;
    Iterator to = at;
    for (; to != first && by_key(event, *(to - 1)); --to) {
      if (moves_left-- == 0) {
        *to = event;
        return false;
      }
      *to = *(to - 1);
    }
    *to = event;
  }
  return true;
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

ReviewLog::Slot& ReviewLog::slot_of(const EventKey& key) {
  const std::size_t hash = hash_of(key);
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.number == 0 || (slot.tag == tag && stored_at(slot.number - 1)->key() == key)) return slot;
  }
}

void ReviewLog::place(Slot& slot, const EventKey& key, std::size_t number) {
  slot.tag = static_cast<std::uint32_t>(hash_of(key) >> 32);
  slot.number = static_cast<std::uint32_t>(number + 1);
}

void ReviewLog::make_room(std::size_t events) {
  if (2 * events <= slots_.size()) return;
  std::size_t size = std::max<std::size_t>(64, slots_.size());
  while (2 * events > size) size *= 2;
  slots_.assign(size, Slot{});
  // In arrival order, which reads the stored events front to back.
  for (std::size_t number = 0; number < stored_; ++number) {
    const EventKey key = stored_at(number)->key();
    place(slot_of(key), key, number);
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

const ReviewEvent* ReviewLog::add_key(const ReviewEvent& event, bool in_place) {
  make_room(stored_ + 1);
  const EventKey key = event.key();
  Slot& slot = slot_of(key);
  if (slot.number != 0) {
    *stored_at(slot.number - 1) = event;
    return nullptr;
  }
  const ReviewEvent* stored = store(event);
  place(slot, key, stored_ - 1);
  if (in_place) {
    insert_in_order(order_, stored);
  } else {
    order_.push_back(stored);
  }
  return stored;
}

bool ReviewLog::add(const ReviewEvent& event, bool in_place) {
  const ReviewEvent* stored = add_key(event, in_place);
  if (stored == nullptr) return false;
  const auto [number, added] = cards_.insert(stored->card);
  if (added) by_card_.emplace_back();
  CardEvents& card = by_card_[number];
  if (card.list.empty() || card.last < stored->key()) {
    card.list.push_back(stored);
  } else {
    insert_in_order(card.list, stored);
  }
  card.settle();
  return true;
}

void ReviewLog::CardEvents::settle() {
  last = list.back()->key();
  recent.count = std::min<std::size_t>(list.size(), 2);
  for (std::size_t i = 0; i < recent.count; ++i) {
    const ReviewEvent* event = list[list.size() - recent.count + i];
    recent.at_ms[i] = event->at_ms;
    recent.rating[i] = event->rating;
  }
}

void ReviewLog::add_to_cards(std::size_t first_new) {
  const std::span<const ReviewEvent* const> added = Order(order_).subspan(first_new);
  // Each card's list grows once, to its final size, before the events are placed.
  std::vector<std::uint32_t> numbers;
  numbers.reserve(added.size());
  std::vector<std::uint32_t> counts(cards_.size());
  for (const ReviewEvent* event : added) {
    const auto [number, is_new] = cards_.insert(event->card);
    if (is_new) counts.push_back(0);
    ++counts[number];
    numbers.push_back(number);
  }
  by_card_.resize(cards_.size());
  std::vector<std::uint32_t> touched;
  for (std::uint32_t number = 0; number < counts.size(); ++number) {
    if (counts[number] == 0) continue;
    touched.push_back(number);
    std::vector<const ReviewEvent*>& list = by_card_[number].list;
    list.reserve(list.size() + counts[number]);
    // From here on, the count is where the card's new events begin.
    counts[number] = static_cast<std::uint32_t>(list.size());
  }
  for (std::size_t i = 0; i < added.size(); ++i) by_card_[numbers[i]].list.push_back(added[i]);
  for (std::uint32_t number : touched) {
    CardEvents& card = by_card_[number];
    auto middle = card.list.begin() + counts[number];
    if (!std::is_sorted(middle, card.list.end(), by_key)) std::sort(middle, card.list.end(), by_key);
    if (middle != card.list.begin() && by_key(*middle, *(middle - 1))) {
      std::inplace_merge(card.list.begin(), middle, card.list.end(), by_key);
    }
    card.settle();
  }
}

void ReviewLog::settle_order(std::size_t first_new) {
  auto middle = order_.begin() + static_cast<std::ptrdiff_t>(first_new);
  if (!nearly_sorted(middle, order_.end())) std::sort(middle, order_.end(), by_key);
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
    if (add_key(event, false) != nullptr) ++counts.added;
  }
  add_to_cards(counts.before);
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
  std::vector<Uuid> ids(cards_.ids().begin(), cards_.ids().end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

ReviewLog::Recent ReviewLog::recent(const Uuid& card) const {
  const std::uint32_t number = cards_.find(card);
  if (number == UuidIndex::none) return {};
  return by_card_[number].recent;
}

ReviewLog::Order ReviewLog::for_card(const Uuid& card) const {
  const std::uint32_t number = cards_.find(card);
  if (number == UuidIndex::none) return {};
  return by_card_[number].list;
}

}  // namespace tessalo::core
