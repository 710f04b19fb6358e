/*
 * Splits items into those that fit the initial stabilities and those used for training. Items with
 * exactly one long-term review are grouped by first rating and by the last review's elapsed days.
 * For each rating, the smallest groups are dropped up to a quota, and the remaining groups that
 * are large enough and short enough go to initialization. Any item whose first long-term review
 * falls on a dropped pair of rating and elapsed days is also left out of training.
 */
#include "fsrs/screening.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace tessalo::core::fsrs {
namespace {

constexpr std::size_t min_dropped = 20;  // at least this many of each first rating's items go
constexpr std::size_t min_group = 6;
constexpr std::uint32_t max_elapsed_days = 100;
constexpr std::uint32_t max_elapsed_days_after_easy = 365;

using Group = std::pair<std::uint32_t, std::vector<const TrainingItem*>>;  // elapsed days, items

}  // namespace

ScreenedItems screen_items(std::span<const TrainingItem* const> items) {
  // First rating -> elapsed days of the answer being predicted -> items.
  std::map<std::uint32_t, std::map<std::uint32_t, std::vector<const TrainingItem*>>> groups;
  for (const TrainingItem* item : items) {
    if (long_term_review_count(*item) != 1) continue;
    groups[item->front().rating][item->back().elapsed_days].push_back(item);
  }

  ScreenedItems screened;
  std::array<std::set<std::uint32_t>, 5> dropped;  // by first rating: elapsed days left out
  for (auto& [rating, by_elapsed] : groups) {
    std::vector<Group> ordered(by_elapsed.begin(), by_elapsed.end());
    // Smallest groups first; among equal sizes, shorter intervals first.
    std::sort(ordered.begin(), ordered.end(), [](const Group& a, const Group& b) {
      if (a.second.size() != b.second.size()) return a.second.size() < b.second.size();
      return a.first < b.first;
    });
    std::size_t total = 0;
    for (const auto& group : ordered) total += group.second.size();
    // The quota is 5% of the rating's items but at least 20; e.g. 1000 items give 50 and 100 items
    // give 20.
    const std::size_t quota = std::max(min_dropped, total / 20);
    const std::uint32_t longest = rating == 4 ? max_elapsed_days_after_easy : max_elapsed_days;
    std::size_t removed = 0;
    for (const auto& [elapsed, members] : ordered) {
      // A group is dropped and counted while adding it keeps the removed total below the quota.
      // Once it would not, a group with at least 6 items and elapsed days within the limit (365
      // after Easy, otherwise 100) is kept, and any other is dropped without being counted.
      const bool within_quota = removed + members.size() < quota;
      if (!within_quota && members.size() >= min_group && elapsed <= longest) {
        screened.initialization.insert(screened.initialization.end(), members.begin(),
                                       members.end());
        continue;
      }
      if (within_quota) removed += members.size();
      // The bound check keeps ratings above 4 out of the array.
      if (rating < dropped.size()) dropped[rating].insert(elapsed);
    }
  }

  // Every input item is screened here, including items with more or fewer than one long-term
  // review, using only the dropped pairs.
  for (const TrainingItem* item : items) {
    const std::uint32_t rating = item->front().rating;
    if (rating < dropped.size() &&
        dropped[rating].count(first_long_term_review(*item).elapsed_days)) {
      continue;
    }
    screened.training.push_back(item);
  }
  return screened;
}

}  // namespace tessalo::core::fsrs
