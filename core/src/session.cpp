#include "session.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>

#include "unicode.h"
#include "uuid_index.h"

namespace tessalo::core {
namespace {

// Texts that are not UUIDs become group ids under RFC 4122's namespace for ISO object identifiers.
const Uuid& object_identifier_namespace() {
  static const Uuid id = uuid_constant("6ba7b812-9dad-11d1-80b4-00c04fd430c8");
  return id;
}

std::uint32_t count32(std::size_t count) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

class Fnv1a {
 public:
  void add(std::uint8_t byte) {
    hash_ ^= byte;
    hash_ *= 0x100000001b3ULL;
  }
  template <class Unsigned>
  void add_little_endian(Unsigned value) {
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
      add(static_cast<std::uint8_t>(value >> (8 * i)));
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Sorted by card id, each card once: the order the seed is taken over, and the shuffle's input.
std::vector<SessionCard> distinct_by_card(std::span<const SessionCard> cards) {
  std::vector<SessionCard> sorted(cards.begin(), cards.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SessionCard& a, const SessionCard& b) { return a.card < b.card; });
  auto repeats = std::unique(sorted.begin(), sorted.end(), [](const SessionCard& a,
                                                              const SessionCard& b) {
    return a.card == b.card;
  });
  sorted.erase(repeats, sorted.end());
  return sorted;
}

// Every device must derive the same seed, so the byte order of each part is fixed here.
std::uint64_t arrangement_seed(std::span<const SessionCard> sorted, std::int64_t day,
                               std::uint32_t round) {
  Fnv1a hash;
  for (char c : std::string_view("tessalo-session")) hash.add(static_cast<std::uint8_t>(c));
  hash.add_little_endian(static_cast<std::uint64_t>(day));
  hash.add_little_endian(round);
  for (const SessionCard& entry : sorted) {
    for (std::uint8_t byte : entry.card.bytes) hash.add(byte);
  }
  return hash.value();
}

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t draw() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

void shuffle(std::vector<SessionCard>& cards, std::uint64_t seed) {
  SplitMix64 generator(seed);
  for (std::size_t i = cards.size(); i-- > 1;) {
    std::uint64_t j = generator.draw() % (static_cast<std::uint64_t>(i) + 1);
    std::swap(cards[i], cards[static_cast<std::size_t>(j)]);
  }
}

// Takes cards in shuffled order, each time from the group that must be spent now (it holds more
// than half of what is left) or else the first card not of the group just placed. Only one group
// can hold more than half, and only when no other has as many, so counting groups by size finds
// it; a heap of each group's first remaining card finds the earliest. A round of n cards costs
// n log n without a node per card.
class SiblingSpreader {
 public:
  explicit SiblingSpreader(const std::vector<SessionCard>& shuffled) : positions_(shuffled.size()) {
    // Each group's positions lie together in one list, ascending.
    // Groups are numbered in the order they first occur, which is also their place in members_.
    UuidIndex group_of;
    group_of.reserve(shuffled.size());
    std::vector<std::size_t> group_at(shuffled.size());
    for (std::size_t position = 0; position < shuffled.size(); ++position) {
      const auto [group, added] = group_of.insert(shuffled[position].group);
      if (added) members_.emplace_back();
      group_at[position] = group;
      ++members_[group].end;
    }
    std::size_t start = 0;
    for (Members& m : members_) {
      const std::size_t count = m.end;
      m.next = m.end = start;
      start += count;
    }
    for (std::size_t position = 0; position < shuffled.size(); ++position) {
      positions_[members_[group_at[position]].end++] = position;
    }
    for (std::size_t group = 0; group < members_.size(); ++group) {
      enter_size(group);
      firsts_.push_back({first(group), group});
    }
    std::make_heap(firsts_.begin(), firsts_.end(), std::greater<>());
  }

  // The group whose first remaining card is placed next, given the group placed last.
  std::size_t choose(std::size_t remaining, std::optional<std::size_t> last) {
    while (groups_of_size_[largest_] == 0) --largest_;
    if (groups_of_size_[largest_] == 1 && 2 * largest_ > remaining) {
      const std::size_t largest = group_xor_of_size_[largest_];
      if (largest != last) return largest;
    }
    const std::size_t earliest = *top();
    if (earliest != last) return earliest;
    // The second earliest: the earliest set aside for a moment.
    const First held = pop();
    const std::optional<std::size_t> second = top();
    push(held);
    return second.value_or(earliest);
  }

  // Removes the group's first remaining card and gives its position in the shuffled list.
  std::size_t take(std::size_t group) {
    leave_size(group);
    Members& m = members_[group];
    const std::size_t position = positions_[m.next++];
    if (m.count() > 0) {
      enter_size(group);
      push({first(group), group});
    }
    return position;
  }

 private:
  // A group's remaining positions: positions_[next, end).
  struct Members {
    std::size_t next = 0;
    std::size_t end = 0;
    std::size_t count() const { return end - next; }
  };
  using First = std::pair<std::size_t, std::size_t>;  // position, group

  void enter_size(std::size_t group) {
    const std::size_t size = members_[group].count();
    if (size >= groups_of_size_.size()) {
      groups_of_size_.resize(size + 1, 0);
      group_xor_of_size_.resize(size + 1, 0);
    }
    ++groups_of_size_[size];
    group_xor_of_size_[size] ^= group;
    largest_ = std::max(largest_, size);
  }
  void leave_size(std::size_t group) {
    const std::size_t size = members_[group].count();
    --groups_of_size_[size];
    group_xor_of_size_[size] ^= group;
  }

  std::size_t first(std::size_t group) const { return positions_[members_[group].next]; }
  // An entry is stale once its group's first card was taken; stale entries are dropped on the way.
  bool current(const First& entry) const {
    return members_[entry.second].count() > 0 && first(entry.second) == entry.first;
  }
  std::optional<std::size_t> top() {
    while (!firsts_.empty() && !current(firsts_.front())) pop();
    if (firsts_.empty()) return std::nullopt;
    return firsts_.front().second;
  }
  First pop() {
    std::pop_heap(firsts_.begin(), firsts_.end(), std::greater<>());
    const First entry = firsts_.back();
    firsts_.pop_back();
    return entry;
  }
  void push(First entry) {
    firsts_.push_back(entry);
    std::push_heap(firsts_.begin(), firsts_.end(), std::greater<>());
  }

  std::vector<std::size_t> positions_;
  std::vector<Members> members_;
  std::vector<std::size_t> groups_of_size_{0};
  std::vector<std::size_t> group_xor_of_size_{0};  // the one group of a size held once
  std::size_t largest_ = 0;
  std::vector<First> firsts_;  // min-heap
};

std::vector<SessionCard> spread_siblings(const std::vector<SessionCard>& shuffled) {
  SiblingSpreader spreader(shuffled);
  std::vector<SessionCard> result;
  result.reserve(shuffled.size());
  std::optional<std::size_t> last;
  for (std::size_t remaining = shuffled.size(); remaining > 0; --remaining) {
    std::size_t group = spreader.choose(remaining, last);
    result.push_back(shuffled[spreader.take(group)]);
    last = group;
  }
  return result;
}

}  // namespace

std::optional<SessionCard> SessionCard::parse(std::string_view card,
                                              std::optional<std::string_view> group) {
  std::optional<Uuid> id = Uuid::parse(card);
  if (!id) return std::nullopt;
  std::string_view name = group ? trim_white_space(*group) : std::string_view();
  if (name.empty()) return SessionCard{*id, *id};
  std::optional<Uuid> group_id = Uuid::parse(name);
  return SessionCard{*id, group_id ? *group_id
                                   : Uuid::name_based_v5(object_identifier_namespace(), name)};
}

namespace session {

SessionStep next(std::span<const SessionCard> first, std::span<const SessionAnswer> answers,
                 std::int64_t day) {
  std::vector<SessionCard> current(first.begin(), first.end());
  std::vector<SessionCard> missed;
  std::uint32_t round = 1;
  std::size_t index = 0;
  std::size_t answered = 0;
  auto answer = answers.begin();
  while (true) {
    if (index == current.size()) {
      if (missed.empty()) return SessionStep{std::nullopt, round, 0, 0, 0, count32(answered)};
      ++round;
      current = arrange(missed, day, round);
      index = 0;
      missed.clear();
      continue;
    }
    if (answer == answers.end()) {
      return SessionStep{current[index], round, count32(index), count32(current.size()),
                         count32(missed.size()), count32(answered)};
    }
    const auto& [card, rating] = *answer++;
    if (card != current[index].card) continue;
    if (rating == Rating::Again) missed.push_back(current[index]);
    ++answered;
    ++index;
  }
}

std::vector<SessionCard> arrange(std::span<const SessionCard> cards, std::int64_t day,
                                 std::uint32_t round) {
  std::vector<SessionCard> order = distinct_by_card(cards);
  shuffle(order, arrangement_seed(order, day, round));
  return spread_siblings(order);
}

}  // namespace session
}  // namespace tessalo::core
