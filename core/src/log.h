// ReviewLog: the append-only, ordered record of every answer of one collection, keyed and
// ordered by (at_ms, id). Not synchronised: its owner serialises access. Views returned by
// for_card() stay valid until the next append or merge.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "event.h"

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
  using Events = std::map<EventKey, ReviewEvent>;

  ReviewLog() = default;
  ReviewLog(const ReviewLog& other);
  ReviewLog& operator=(const ReviewLog& other);
  ReviewLog(ReviewLog&&) noexcept = default;
  ReviewLog& operator=(ReviewLog&&) noexcept = default;

  std::size_t len() const { return events_.size(); }
  bool is_empty() const { return events_.empty(); }

  // Every event in log order, as a range of (key, event) pairs.
  const Events& iter() const { return events_; }

  // True when the key was new. Otherwise the stored event is replaced by `event` (only its
  // duration can differ, since the id covers every other field).
  bool append(const ReviewEvent& event);
  MergeCounts merge(const ReviewLog& other);

  // A detached copy of the events at or after `at_ms`.
  ReviewLog since(std::int64_t at_ms) const;
  std::optional<std::int64_t> latest_at_ms() const;
  // FNV-1a over the id bytes in log order.
  std::uint64_t fingerprint() const;
  // Cards with at least one event, ascending by their bytes.
  std::vector<Uuid> card_ids() const;
  // The card's events in log order; costs a lookup, not a walk of the log.
  std::span<const ReviewEvent* const> for_card(const Uuid& card) const;
  std::size_t card_count() const { return by_card_.size(); }

 private:
  void index(const ReviewEvent& stored);

  Events events_;
  // Pointers into events_ (map nodes never move), each card's list in log order.
  std::map<Uuid, std::vector<const ReviewEvent*>> by_card_;
};

}  // namespace tessalo::core
