// The training loss: how well a parameter set predicts whether each item's last answer was
// recalled, as binary cross-entropy over the model's probability of recall. Pure functions.
#pragma once

#include <span>

#include "fsrs/formulas.h"
#include "fsrs/item.h"

namespace tessalo::core::fsrs {

// The memory state after one more answer (the first answer when there is no state yet).
template <class T>
Memory<T> memory_after(const Weights<T>& w, const Memory<T>* memory, const TrainingReview& review) {
  const int rating = static_cast<int>(review.rating);
  if (memory == nullptr) return initial_memory(w, rating);
  return next_memory(w, *memory, T(static_cast<float>(review.elapsed_days)), rating);
}

// The memory state after the item's history (every review but the last).
template <class T>
Memory<T> memory_before_last(const Weights<T>& w, std::span<const TrainingReview> item) {
  Memory<T> memory = memory_after<T>(w, nullptr, item[0]);
  for (std::size_t k = 1; k + 1 < item.size(); ++k) memory = memory_after(w, &memory, item[k]);
  return memory;
}

// The probability of recall at `review`, the answer after the one that left `memory`.
template <class T>
T recall_at(const Weights<T>& w, const Memory<T>& memory, const TrainingReview& review) {
  return retrievability(w, T(static_cast<float>(review.elapsed_days)), memory.stability);
}

// The probability of recall at the item's last answer. The item holds two or more reviews with
// ratings 1..4.
template <class T>
T predicted_recall(const Weights<T>& w, std::span<const TrainingReview> item) {
  return recall_at(w, memory_before_last(w, item), item.back());
}

// Cross-entropy of one prediction and its derivative by the prediction. The prediction is kept
// inside (0, 1), so a certain prediction that proves wrong (recall 1 on the day of the previous
// answer, then Again) costs a large but finite amount and no NaN reaches the gradient.
struct PointLoss {
  double loss;
  double by_recall;
};
PointLoss cross_entropy(double recall, bool was_recalled);

// The mean cross-entropy over the items whose last answer comes a day or more after the previous
// one; 0 when there is none. Items must hold two or more reviews with ratings 1..4.
double mean_log_loss(const Parameters& parameters, std::span<const TrainingItem> items);

}  // namespace tessalo::core::fsrs
