#include "log.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "id_hash.h"
#include "in_place.h"
#include "large_block.h"

namespace tessalo::core {
namespace {

bool by_key(const ReviewEvent* a, const ReviewEvent* b) { return a->key() < b->key(); }

// Keyed, since a file chooses the times and, by trying contents, the ids' leading bytes. Keys of
// one time whose ids share their first 8 bytes still share a hash, but arranging even two takes
// a 64-bit SHA-1 collision, and many far more.
std::size_t hash_of(const EventKey& key) {
  std::uint64_t head = 0;
  std::memcpy(&head, key.id.bytes.data(), sizeof head);
  return static_cast<std::size_t>(keyed_hash(head, static_cast<std::uint64_t>(key.at_ms)));
}

// Keeps a list in log order: answers nearly always arrive in time order, so the common case is an
// append at the end.
template <class List>
void insert_in_order(List& list, const ReviewEvent* event) {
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

// Merges two sorted runs of distinct keys, moving only the stretch where they overlap: a batch
// arriving in time order overlaps what came before it by a few answers at most.
template <class Iterator>
void merge_runs(Iterator first, Iterator middle, Iterator last) {
  if (first == middle || middle == last || by_key(*(middle - 1), *middle)) return;
  Iterator from = std::upper_bound(first, middle, *middle, by_key);
  Iterator to = std::lower_bound(middle, last, *(middle - 1), by_key);
  std::inplace_merge(from, middle, to, by_key);
}

// What sorting by key needs of an event, beside it, so that a sort reads no events but for ties.
struct SortKey {
  std::int64_t at_ms;
  std::uint64_t id_head;  // the id's first bytes, the first most significant
  const ReviewEvent* event;
};

SortKey sort_key(const ReviewEvent* event) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) head = head << 8 | event->id.bytes[i];
  return {event->at_ms, head, event};
}

bool sort_key_before(const SortKey& a, const SortKey& b) {
  if (a.at_ms != b.at_ms) return a.at_ms < b.at_ms;
  if (a.id_head != b.id_head) return a.id_head < b.id_head;
  return by_key(a.event, b.event);
}

// Sorts a range across the pool: each part on its own, then, unless every part was nearly sorted
// (answers in arrival order are), the parts merged in rounds as sort keys, which keeps the
// events out of the comparisons.
template <class Iterator>
void sort_in_parts(Iterator first, Iterator last, WorkPool* pool, std::size_t parts) {
  const auto size = static_cast<std::size_t>(last - first);
  const std::size_t per_part = parts_of(size, parts);
  auto at = [&](std::size_t part) { return std::min(size, part * per_part); };
  auto it = [&](std::size_t index) { return first + static_cast<std::ptrdiff_t>(index); };
  std::atomic<bool> all_nearly_sorted = true;
  run_in_place(pool, parts, [&](std::size_t part) {
    if (!nearly_sorted(it(at(part)), it(at(part + 1)))) all_nearly_sorted = false;
  });
  if (all_nearly_sorted) {
    for (std::size_t part = 1; part < parts; ++part) merge_runs(first, it(at(part)), it(at(part + 1)));
    return;
  }
  LargeBlock from_block(size * sizeof(SortKey), LargeBlock::Fill::unwritten);
  LargeBlock to_block(size * sizeof(SortKey), LargeBlock::Fill::unwritten);
  auto* from = static_cast<SortKey*>(from_block.data());
  auto* to = static_cast<SortKey*>(to_block.data());
  run_in_place(pool, parts, [&](std::size_t part) {
    for (std::size_t i = at(part); i < at(part + 1); ++i) from[i] = sort_key(*it(i));
    std::sort(from + at(part), from + at(part + 1), sort_key_before);
  });
  for (std::size_t width = 1; width < parts; width *= 2) {
    run_in_place(pool, parts_of(parts, 2 * width), [&](std::size_t pair) {
      const std::size_t left = at(2 * width * pair), middle = at(2 * width * pair + width),
                        right = at(2 * width * (pair + 1));
      std::merge(from + left, from + middle, from + middle, from + right, to + left, sort_key_before);
    });
    std::swap(from, to);
  }
  run_in_place(pool, parts, [&](std::size_t part) {
    for (std::size_t i = at(part); i < at(part + 1); ++i) *it(i) = from[i].event;
  });
}

}  // namespace

ReviewLog::ReviewLog(const ReviewLog& other) {
  order_.reserve(other.len());
  for (const ReviewEvent* event : other.order_) add(*event, true);
}

ReviewLog& ReviewLog::operator=(const ReviewLog& other) {
  if (this != &other) {
    ReviewLog copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ReviewLog::ReviewLog(ReviewLog&& other) noexcept { *this = std::move(other); }

// Leaves `other` empty, counts included.
ReviewLog& ReviewLog::operator=(ReviewLog&& other) noexcept {
  if (this == &other) return *this;
  rooms_ = std::move(other.rooms_);
  chunks_ = std::move(other.chunks_);
  stored_ = std::exchange(other.stored_, 0);
  order_ = std::move(other.order_);
  slot_block_ = std::move(other.slot_block_);
  slots_ = std::exchange(other.slots_, nullptr);
  slot_count_ = std::exchange(other.slot_count_, 0);
  keyed_ = std::exchange(other.keyed_, 0);
  cards_ = std::move(other.cards_);
  by_card_ = std::move(other.by_card_);
  other.chunks_.clear();
  other.order_.clear();
  other.cards_.clear();
  other.by_card_.clear();
  return *this;
}

ReviewLog::Slot& ReviewLog::slot_of(const EventKey& key, std::size_t hash) {
  return find_slot(key, hash, [this](std::uint32_t number) { return stored_at(number - 1)->key(); });
}

template <class KeyAt>
ReviewLog::Slot& ReviewLog::find_slot(const EventKey& key, std::size_t hash, const KeyAt& key_at) {
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.number == 0 || (slot.tag == tag && key_at(slot.number) == key)) return slot;
  }
}

void ReviewLog::place(Slot& slot, std::size_t hash, std::size_t number) {
  slot.tag = static_cast<std::uint32_t>(hash >> 32);
  slot.number = static_cast<std::uint32_t>(number + 1);
}

void ReviewLog::make_room(std::size_t events) {
  if (2 * events <= slot_count_) return;
  std::size_t size = std::max<std::size_t>(64, slot_count_);
  while (2 * events > size) size *= 2;
  slot_block_ = LargeBlock(size * sizeof(Slot), LargeBlock::Fill::zeroed, LargeBlock::large_page);
  slots_ = static_cast<Slot*>(slot_block_.data());
  slot_count_ = size;
  // In arrival order, which reads the stored events front to back.
  place_new(0, keyed_);
}

void ReviewLog::place_new(std::size_t first, std::size_t last) {
  constexpr std::size_t ahead = 8;
  const std::size_t mask = slot_count_ - 1;
  auto hash_at = [this](std::size_t number) { return hash_of(stored_at(number)->key()); };
  // Each key hashed once, for its prefetch, and kept until its turn.
  std::array<std::size_t, ahead> hashes;
  for (std::size_t number = first; number < std::min(last, first + ahead); ++number) {
    hashes[number % ahead] = hash_at(number);
  }
  for (std::size_t number = first; number < last; ++number) {
    std::size_t& kept = hashes[number % ahead];
    const std::size_t hash = kept;
    if (number + ahead < last) {
      kept = hash_at(number + ahead);
      __builtin_prefetch(&slots_[kept & mask], 1);
    }
    std::size_t at = hash & mask;
    while (slots_[at].number != 0) at = (at + 1) & mask;
    place(slots_[at], hash, number);
  }
}

void ReviewLog::key_all() {
  make_room(stored_);
  place_new(keyed_, stored_);
  keyed_ = stored_;
}

void ReviewLog::add_chunks(std::size_t events) {
  // Rooms double, so that a growing log comes to large rooms, which page in cheaply.
  while (chunks_.size() * chunk_size < events) {
    const std::size_t count = std::max<std::size_t>(1, chunks_.size());
    const EventRoom& room = rooms_.emplace_back(count * chunk_size, LargeBlock::large_page);
    for (std::size_t chunk = 0; chunk < count; ++chunk) chunks_.push_back(room.data() + chunk * chunk_size);
  }
}

ReviewEvent* ReviewLog::store(const ReviewEvent& event) {
  add_chunks(stored_ + 1);
  ReviewEvent* place = new (stored_at(stored_)) ReviewEvent(event);
  ++stored_;
  return place;
}

const ReviewEvent* ReviewLog::add_key(const ReviewEvent& event, bool in_place) {
  const EventKey key = event.key();
  if (in_place) {
    // order_ holds every key in order, so a key is found by its place there; the key table,
    // which merges need, is brought up to date by the next merge.
    auto at = order_.end();
    if (!order_.empty() && !(order_.back()->key() < key)) {
      at = std::lower_bound(order_.begin(), order_.end(), key,
                            [](const ReviewEvent* stored, const EventKey& sought) { return stored->key() < sought; });
      if ((*at)->key() == key) {
        // The log's own event, stored in its rooms.
        *const_cast<ReviewEvent*>(*at) = event;
        return nullptr;
      }
    }
    const ReviewEvent* stored = store(event);
    if (at == order_.end()) {
      order_.push_back(stored);
    } else {
      order_.insert(at, stored);
    }
    return stored;
  }
  make_room(stored_ + 1);
  const std::size_t hash = hash_of(key);
  Slot& slot = slot_of(key, hash);
  if (slot.number != 0) {
    *stored_at(slot.number - 1) = event;
    return nullptr;
  }
  const ReviewEvent* stored = store(event);
  place(slot, hash, stored_ - 1);
  keyed_ = stored_;
  order_.push_back(stored);
  return stored;
}

bool ReviewLog::add(const ReviewEvent& event, bool in_place) {
  const ReviewEvent* stored = add_key(event, in_place);
  if (stored == nullptr) return false;
  const auto [number, added] = cards_.insert(event.card);
  if (added) by_card_.emplace_back();
  CardEvents& card = by_card_[number];
  if (card.list.empty() || card.last < event.key()) {
    card.list.push_back(stored);
    card.settle_after_last(event);
  } else {
    insert_in_order(card.list, stored);
    card.settle();
  }
  return true;
}

// What settle() would give, without reading the card's earlier events again: they lie anywhere
// in the log, and reading them is most of what an append costs.
void ReviewLog::CardEvents::settle_after_last(const ReviewEvent& event) {
  last = event.key();
  if (recent.count == 2) {
    recent.at_ms[0] = recent.at_ms[1];
    recent.rating[0] = recent.rating[1];
  } else {
    ++recent.count;
  }
  recent.at_ms[recent.count - 1] = event.at_ms;
  recent.rating[recent.count - 1] = event.rating;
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

// New cards are numbered in the order they first appear, as adding each event in turn would:
// each part lists the cards it meets that are new to the log, and those lists are numbered part
// after part.
std::vector<std::uint32_t, UnwrittenAllocator<std::uint32_t>> ReviewLog::card_numbers(
    std::span<const ReviewEvent* const> events, WorkPool* pool, std::size_t parts) {
  std::vector<std::uint32_t, UnwrittenAllocator<std::uint32_t>> numbers(events.size());
  if (parts == 1) {
    for (std::size_t i = 0; i < events.size(); ++i) numbers[i] = cards_.insert(events[i]->card).first;
    return numbers;
  }
  const std::size_t per_part = parts_of(events.size(), parts);
  auto range_of = [&](std::size_t part) {
    return std::pair(std::min(events.size(), part * per_part), std::min(events.size(), (part + 1) * per_part));
  };
  std::vector<UuidIndex> new_in(parts);
  run_in_place(pool, parts, [&](std::size_t part) {
    const auto [first, last] = range_of(part);
    for (std::size_t i = first; i < last; ++i) {
      numbers[i] = cards_.find(events[i]->card);
      if (numbers[i] == UuidIndex::none) new_in[part].insert(events[i]->card);
    }
  });
  bool any_new = false;
  for (const UuidIndex& cards : new_in) {
    for (const Uuid& card : cards.ids()) any_new |= cards_.insert(card).second;
  }
  if (!any_new) return numbers;
  run_in_place(pool, parts, [&](std::size_t part) {
    const auto [first, last] = range_of(part);
    for (std::size_t i = first; i < last; ++i) {
      if (numbers[i] == UuidIndex::none) numbers[i] = cards_.find(events[i]->card);
    }
  });
  return numbers;
}

void ReviewLog::add_to_cards(std::size_t first_new, WorkPool* pool) {
  const std::span<const ReviewEvent* const> added = Order(order_).subspan(first_new);
  const std::size_t tasks = pool != nullptr && added.size() >= parallel_from ? pool->threads() : 1;
  const std::vector<std::uint32_t, UnwrittenAllocator<std::uint32_t>> numbers = card_numbers(added, pool, tasks);
  by_card_.resize(cards_.size());
  // Each task owns the cards whose number leaves its own remainder, so no two touch one list.
  run_in_place(pool, tasks, [&](std::size_t task) {
    auto mine = [&](std::uint32_t number) { return number % tasks == task; };
    // Each card's list grows once, to its final size, before the events are placed.
    std::vector<std::uint32_t> counts(by_card_.size());
    for (std::uint32_t number : numbers) {
      if (mine(number)) ++counts[number];
    }
    std::vector<std::uint32_t> touched;
    for (auto number = static_cast<std::uint32_t>(task); number < counts.size(); number += static_cast<std::uint32_t>(tasks)) {
      if (counts[number] == 0) continue;
      touched.push_back(number);
      std::vector<const ReviewEvent*>& list = by_card_[number].list;
      list.reserve(list.size() + counts[number]);
      // From here on, the count is where the card's new events begin.
      counts[number] = static_cast<std::uint32_t>(list.size());
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
      if (mine(numbers[i])) by_card_[numbers[i]].list.push_back(added[i]);
    }
    for (std::uint32_t number : touched) {
      CardEvents& card = by_card_[number];
      auto middle = card.list.begin() + counts[number];
      if (!std::is_sorted(middle, card.list.end(), by_key)) std::sort(middle, card.list.end(), by_key);
      merge_runs(card.list.begin(), middle, card.list.end());
      card.settle();
    }
  });
}

void ReviewLog::settle_order(std::size_t first_new, WorkPool* pool) {
  auto middle = order_.begin() + static_cast<std::ptrdiff_t>(first_new);
  const auto added = static_cast<std::size_t>(order_.end() - middle);
  if (pool != nullptr && added >= parallel_from) {
    sort_in_parts(middle, order_.end(), pool, pool->threads());
  } else if (!nearly_sorted(middle, order_.end())) {
    std::sort(middle, order_.end(), by_key);
  }
  merge_runs(order_.begin(), middle, order_.end());
}

bool ReviewLog::append(const ReviewEvent& event) { return add(event, true); }

MergeCounts ReviewLog::merge(const ReviewLog& other) {
  std::vector<ReviewEvent> events;
  events.reserve(other.len());
  for (const ReviewEvent* event : other.order_) events.push_back(*event);
  return merge(events);
}

MergeCounts ReviewLog::merge(std::span<const ReviewEvent> events, WorkPool* pool) {
  return merge(events, nullptr, pool);
}

EventRoom ReviewLog::room_for(std::size_t events) {
  return EventRoom(parts_of(events, chunk_size) * chunk_size);
}

MergeCounts ReviewLog::merge(EventRoom& room, std::size_t size, WorkPool* pool) {
  return merge(std::span<const ReviewEvent>(room.data(), size), &room, pool);
}

MergeCounts ReviewLog::merge(std::span<const ReviewEvent> events, EventRoom* room, WorkPool* pool) {
  MergeCounts counts;
  counts.before = len();
  // Room past the batch as well: the answers given next would otherwise each find the order full
  // and the first of them wait while all of it moves to fresh pages. Room never written costs
  // address space, not memory.
  if (const std::size_t most = order_.size() + events.size(); order_.capacity() < most) {
    order_.reserve(most + most / 8);
  }
  key_all();
  make_room(order_.size() + events.size());
  if (pool != nullptr && events.size() >= parallel_from) {
    counts.added = store_batch(events, room, *pool);
  } else {
    pool = nullptr;
    for (const ReviewEvent& event : events) {
      if (add_key(event, false) != nullptr) ++counts.added;
    }
  }
  add_to_cards(counts.before, pool);
  settle_order(counts.before, pool);
  counts.skipped = events.size() - counts.added;
  counts.after = len();
  return counts;
}

// Every event of the batch first claims its key's slot under the number it would be stored as if
// all were new; the earliest event of a key in the batch keeps the slot. The kept events are
// numbered again, without gaps, only when some key was known.
std::size_t ReviewLog::store_batch(std::span<const ReviewEvent> events, EventRoom* room, WorkPool& pool) {
  const std::size_t before = stored_;
  const std::size_t parts = parts_of(events.size(), batch_part);
  auto range_of = [&](std::size_t part) {
    return std::pair(part * batch_part, std::min(events.size(), (part + 1) * batch_part));
  };
  auto key_at = [&](std::uint32_t number) {
    return number <= before ? stored_at(number - 1)->key() : events[number - before - 1].key();
  };
  // repeated[i]: the key of event i was stored already or is kept by an earlier event of the batch.
  std::vector<std::uint8_t> repeated(events.size());
  std::vector<std::size_t, UnwrittenAllocator<std::size_t>> slot_of_kept(events.size());
  auto claim = [&](std::size_t i) {
    const EventKey key = events[i].key();
    const std::size_t hash = hash_of(key);
    const Slot mine{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(before + i + 1)};
    for (std::size_t at = hash & (slot_count_ - 1);; at = (at + 1) & (slot_count_ - 1)) {
      std::atomic_ref<Slot> slot(slots_[at]);
      Slot seen = slot.load();
      while (true) {
        if (seen.number == 0) {
          if (!slot.compare_exchange_weak(seen, mine)) continue;
          slot_of_kept[i] = at;
          return;
        }
        // A slot once taken holds one key for good.
        if (seen.tag != mine.tag || key_at(seen.number) != key) break;
        if (seen.number < mine.number) {
          repeated[i] = 1;
          return;
        }
        if (!slot.compare_exchange_weak(seen, mine)) continue;
        repeated[seen.number - before - 1] = 1;
        slot_of_kept[i] = at;
        return;
      }
    }
  };
  run_in_place(&pool, parts, [&](std::size_t part) {
    const auto [first, last] = range_of(part);
    for (std::size_t i = first; i < last; ++i) claim(i);
  });

  // In batch order, so that the last event of a key gives its stored value, as appending each
  // in turn would.
  std::unordered_map<std::size_t, std::size_t> last_of;  // a kept event: its key's last event
  std::vector<std::size_t> kept_in(parts);
  std::size_t added = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    const auto [first, last] = range_of(part);
    for (std::size_t i = first; i < last; ++i) {
      if (repeated[i] == 0) continue;
      const EventKey key = events[i].key();
      const std::uint32_t number = find_slot(key, hash_of(key), key_at).number;
      if (number <= before) {
        *stored_at(number - 1) = events[i];
      } else {
        last_of[number - before - 1] = i;
      }
    }
    kept_in[part] = added;
    added += static_cast<std::size_t>(std::count(repeated.begin() + static_cast<std::ptrdiff_t>(first),
                                                 repeated.begin() + static_cast<std::ptrdiff_t>(last), 0));
  }

  order_.resize(before + added);
  // Every event new and the room made by room_for: its chunks become the log's own.
  if (room != nullptr && added == events.size() && chunks_.size() * chunk_size == before &&
      room->capacity() >= parts_of(added, chunk_size) * chunk_size) {
    for (std::size_t first = 0; first < events.size(); first += chunk_size) chunks_.push_back(room->data() + first);
    rooms_.push_back(std::move(*room));
    run_in_place(&pool, parts, [&](std::size_t part) {
      const auto [first, last] = range_of(part);
      for (std::size_t i = first; i < last; ++i) order_[before + i] = stored_at(before + i);
    });
    stored_ = before + added;
    keyed_ = stored_;
    return added;
  }
  add_chunks(before + added);
  run_in_place(&pool, parts, [&](std::size_t part) {
    const auto [first, last] = range_of(part);
    std::size_t number = before + kept_in[part];
    for (std::size_t i = first; i < last; ++i) {
      if (repeated[i] != 0) continue;
      const auto latest = last_of.find(i);
      const ReviewEvent& value = latest == last_of.end() ? events[i] : events[latest->second];
      order_[number] = new (stored_at(number)) ReviewEvent(value);
      slots_[slot_of_kept[i]].number = static_cast<std::uint32_t>(number + 1);
      ++number;
    }
  });
  stored_ = before + added;
  keyed_ = stored_;
  return added;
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
