// ReviewLog: the append-only, ordered record of every answer of one collection, keyed and
// ordered by (at_ms, id). Not synchronised: its owner serialises access. Views returned by
// for_card(), in_order() and iter() stay valid until the next append or merge; the events they
// point to stay where they are for the life of the log.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "event.h"
#include "uuid_index.h"

namespace tessalo::core {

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
  ReviewLog(ReviewLog&&) noexcept = default;
  ReviewLog& operator=(ReviewLog&&) noexcept = default;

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
  // the log its events fall.
  MergeCounts merge(std::span<const ReviewEvent> events);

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
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t number = 0;
  };
  ReviewEvent* stored_at(std::size_t number) const {
    return chunks_[number / chunk_size].get() + number % chunk_size;
  }
  // Where an event is stored, or the slot where it would go.
  Slot& slot_of(const EventKey& key);
  void place(Slot& slot, const EventKey& key, std::size_t number);
  ReviewEvent* store(const ReviewEvent& event);
  // Slots enough for this many events.
  void make_room(std::size_t events);
  // Stores an event whose key is new and adds it to the key table and to order_, at its place or
  // (with `in_place` false) at the end for settle_order to move; the stored event, or null when
  // the key was known and the stored event was replaced.
  const ReviewEvent* add_key(const ReviewEvent& event, bool in_place);
  // Also adds it to its card's events.
  bool add(const ReviewEvent& event, bool in_place);
  void settle_order(std::size_t first_new);
  // Adds the events order_ holds from `first_new` on (in arrival order) to their cards' lists.
  void add_to_cards(std::size_t first_new);

  static constexpr std::size_t chunk_size = 1 << 14;
  // Chunks are left uninitialised until each event is copied in.
  struct FreeChunk {
    void operator()(ReviewEvent* chunk) const;
  };
  // Events in arrival order, in chunks that never move, so pointers into them stay valid.
  std::vector<std::unique_ptr<ReviewEvent, FreeChunk>> chunks_;
  std::size_t stored_ = 0;
  std::vector<const ReviewEvent*> order_;  // log order
  // Open addressing by key, kept at most half full.
  std::vector<Slot> slots_;
  // Each card's events in log order, with the key of its last so that the common append (a later
  // answer) needs no look at a stored event.
  struct CardEvents {
    std::vector<const ReviewEvent*> list;
    EventKey last;
    Recent recent;
    // Takes `last` and `recent` from the end of the list.
    void settle();
  };
  UuidIndex cards_;                     // numbers the cards of by_card_
  std::vector<CardEvents> by_card_;
};

}  // namespace tessalo::core
