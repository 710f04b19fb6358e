// ReviewLog: the append-only, ordered record of every answer of one collection, keyed and
// ordered by (at_ms, id). Not synchronised: its owner serialises access. Views returned by
// for_card(), in_order() and iter() stay valid until the next append or merge; the events they
// point to stay where they are for the life of the log. A large merge may spread its work over a
// work pool it is given.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "event.h"
#include "large_block.h"
#include "uuid_index.h"

namespace tessalo::core {

class WorkPool;

// Leaves what it makes unwritten, for threads to fill in place. With `large_pages`, arrays of a
// large page or more come in large pages, for arrays that grow large once rather than come and go.
template <class T, bool large_pages = false>
struct UnwrittenAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnwrittenAllocator<U, large_pages>;
  };
  UnwrittenAllocator() = default;
  template <class U>
  UnwrittenAllocator(const UnwrittenAllocator<U, large_pages>&) noexcept {}
  T* allocate(std::size_t n) {
    if (!large_pages || n * sizeof(T) < LargeBlock::large_page) return std::allocator<T>::allocate(n);
    return static_cast<T*>(map_large_pages(n * sizeof(T)));
  }
  void deallocate(T* at, std::size_t n) noexcept {
    if (!large_pages || n * sizeof(T) < LargeBlock::large_page) return std::allocator<T>::deallocate(at, n);
    unmap_large_pages(at, n * sizeof(T));
  }
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

struct MergeCounts {
  std::uint64_t before = 0;
  std::uint64_t added = 0;
  std::uint64_t skipped = 0;
  std::uint64_t after = 0;
  friend bool operator==(const MergeCounts&, const MergeCounts&) = default;
};

class ReviewLog {
 public:
  using Order = std::span<const ReviewEvent* const>;

  // Every event in log order as (key, event) pairs; `second` is the stored event itself.
  class Entries {
   public:
    struct Entry {
      EventKey first;
      const ReviewEvent& second;
    };
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Entry;
      using difference_type = std::ptrdiff_t;
      struct Arrow {
        Entry entry;
        const Entry* operator->() const { return &entry; }
      };
      iterator() = default;
      explicit iterator(const ReviewEvent* const* at) : at_(at) {}
      Entry operator*() const { return {(*at_)->key(), **at_}; }
      Arrow operator->() const { return {**this}; }
      iterator& operator++() { ++at_; return *this; }
      iterator operator++(int) { iterator was = *this; ++at_; return was; }
      friend bool operator==(const iterator&, const iterator&) = default;

     private:
      const ReviewEvent* const* at_ = nullptr;
    };
    explicit Entries(Order order) : order_(order) {}
    iterator begin() const { return iterator(order_.data()); }
    iterator end() const { return iterator(order_.data() + order_.size()); }

   private:
    Order order_;
  };

  ReviewLog() = default;
  ReviewLog(const ReviewLog& other);
  ReviewLog& operator=(const ReviewLog& other);
  ReviewLog(ReviewLog&& other) noexcept;
  ReviewLog& operator=(ReviewLog&& other) noexcept;

  std::size_t len() const { return order_.size(); }
  bool is_empty() const { return order_.empty(); }

  Entries iter() const { return Entries(order_); }
  // The events in log order.
  Order in_order() const { return order_; }
  // The events at or after `at_ms`, in log order.
  Order from(std::int64_t at_ms) const;

  // True when the key was new. Otherwise the stored event is replaced by `event` (only its
  // duration can differ, since the id covers every other field).
  bool append(const ReviewEvent& event);
  MergeCounts merge(const ReviewLog& other);
  // The same as appending each event in turn; what a batch costs no longer depends on where in
  // the log its events fall. A batch of parallel_from events or more is spread over `pool`.
  MergeCounts merge(std::span<const ReviewEvent> events, WorkPool* pool = nullptr);
  // Room for a batch that the log can take over rather than copy.
  static EventRoom room_for(std::size_t events);
  // The same as merging the first `size` events in the room; the log may take the room over,
  // which keeps its events where they are.
  MergeCounts merge(EventRoom& room, std::size_t size, WorkPool* pool);
  static constexpr std::size_t parallel_from = std::size_t{1} << 15;

  // A detached copy of the events at or after `at_ms`.
  ReviewLog since(std::int64_t at_ms) const;
  std::optional<std::int64_t> latest_at_ms() const;
  // FNV-1a over the id bytes in log order.
  std::uint64_t fingerprint() const;
  // Cards with at least one event, ascending by their bytes.
  std::vector<Uuid> card_ids() const;
  // The card's events in log order; costs a lookup, not a walk of the log.
  Order for_card(const Uuid& card) const;
  // The time and rating of the card's last answers in log order, at most two, oldest first; read
  // without touching the events themselves, which a glance over thousands of cards would.
  struct Recent {
    std::size_t count = 0;
    std::array<std::int64_t, 2> at_ms{};
    std::array<Rating, 2> rating{};
  };
  Recent recent(const Uuid& card) const;
  std::size_t card_count() const { return cards_.size(); }
  // Cards with at least one event, in no particular order.
  std::span<const Uuid> cards() const { return cards_.ids(); }

 private:
  // A slot of the key table: the event's number in arrival order plus one (0: empty), and bits
  // of its key's hash that settle most probes without reading the event.
  // Aligned as a whole so that a parallel merge can claim one atomically.
  struct alignas(8) Slot {
    std::uint32_t tag = 0;
    std::uint32_t number = 0;
  };
  ReviewEvent* stored_at(std::size_t number) const {
    return chunks_[number / chunk_size] + number % chunk_size;
  }
  // Where an event is stored, or the slot where it would go; `hash` is the key's.
  Slot& slot_of(const EventKey& key, std::size_t hash);
  // The same, reading the key of the event numbered n + 1 as key_at(n + 1).
  template <class KeyAt>
  Slot& find_slot(const EventKey& key, std::size_t hash, const KeyAt& key_at);
  void place(Slot& slot, std::size_t hash, std::size_t number);
  // Places the stored events numbered [first, last), whose keys are known to be new and distinct,
  // looking a few ahead so that their probes' cache misses overlap.
  void place_new(std::size_t first, std::size_t last);
  // Brings the key table up to every stored event.
  void key_all();
  ReviewEvent* store(const ReviewEvent& event);
  // Chunks enough to store this many events in all.
  void add_chunks(std::size_t events);
  // What merge's add_key loop does, across the pool, with the new events' order left to
  // settle_order as there; how many were new. The key table must have room for them.
  // Takes over `room` (holding the events) rather than copy them when it can.
  std::size_t store_batch(std::span<const ReviewEvent> events, EventRoom* room, WorkPool& pool);
  MergeCounts merge(std::span<const ReviewEvent> events, EventRoom* room, WorkPool* pool);
  static constexpr std::size_t batch_part = 8192;
  // Slots enough for this many events; the events already keyed are placed again.
  void make_room(std::size_t events);
  // Stores an event whose key is new and adds it to order_: at its place, found by a search of
  // order_, or (with `in_place` false) at the end for settle_order to move, found new by the key
  // table, which must then hold every stored event; the stored event, or null when the key was
  // known and the stored event was replaced.
  const ReviewEvent* add_key(const ReviewEvent& event, bool in_place);
  // Also adds it to its card's events.
  bool add(const ReviewEvent& event, bool in_place);
  // With a pool (null: on this thread), a large batch spreads its work over it.
  void settle_order(std::size_t first_new, WorkPool* pool);
  // Adds the events order_ holds from `first_new` on (in arrival order) to their cards' lists.
  void add_to_cards(std::size_t first_new, WorkPool* pool);
  // The card numbers of these events, numbering the cards new to the log.
  std::vector<std::uint32_t, UnwrittenAllocator<std::uint32_t>> card_numbers(
      std::span<const ReviewEvent* const> events, WorkPool* pool, std::size_t parts);

  static constexpr std::size_t chunk_size = 1 << 14;
  // Events in arrival order, in chunks that never move, so pointers into them stay valid. A
  // room a merge took over holds many chunks.
  std::vector<EventRoom> rooms_;
  std::vector<ReviewEvent*> chunks_;
  std::size_t stored_ = 0;
  std::vector<const ReviewEvent*, UnwrittenAllocator<const ReviewEvent*, true>> order_;  // log order
  // Open addressing by key, kept at most half full; zeroed memory that pages in where it is
  // first written, which a parallel merge spreads over threads.
  LargeBlock slot_block_;
  Slot* slots_ = nullptr;
  std::size_t slot_count_ = 0;
  // Events numbered from keyed_ on are not in the key table yet: appending finds keys in order_
  // and leaves them to be placed at the next merge.
  std::size_t keyed_ = 0;
  // Each card's events in log order, with the key of its last so that the common append (a later
  // answer) needs no look at a stored event.
  struct CardEvents {
    std::vector<const ReviewEvent*> list;
    EventKey last;
    Recent recent;
    // Takes `last` and `recent` from the end of the list.
    void settle();
    // The same when the list only gained `event` at its end since last settled.
    void settle_after_last(const ReviewEvent& event);
  };
  UuidIndex cards_;                     // numbers the cards of by_card_
  std::vector<CardEvents> by_card_;
};

}  // namespace tessalo::core
