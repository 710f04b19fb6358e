// Training items: the reviews of one card from its first answer up to one later answer, as the
// trainer and the loss read them. Plain values.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessalo::core::fsrs {

struct TrainingReview {
  std::uint32_t rating = 0;        // 1..4
  std::uint32_t elapsed_days = 0;  // study days since the card's previous answer; 0 for the first
  friend bool operator==(const TrainingReview&, const TrainingReview&) = default;
};

// The last review is the one predicted; the ones before it are its history.
using TrainingItem = std::vector<TrainingReview>;

// Reviews that come a day or more after the previous answer (same-day answers say nothing about
// forgetting over days).
inline std::size_t long_term_review_count(std::span<const TrainingReview> item) {
  std::size_t count = 0;
  for (const auto& review : item) count += review.elapsed_days > 0 ? 1 : 0;
  return count;
}

// The first such review; the item must have one.
inline const TrainingReview& first_long_term_review(std::span<const TrainingReview> item) {
  for (const auto& review : item) {
    if (review.elapsed_days > 0) return review;
  }
  return item.back();
}

inline bool recalled(const TrainingReview& review) {
  return review.rating > 1;
}

}  // namespace tessalo::core::fsrs
