/*
 * Computes the cross-entropy of single recall predictions and its mean over a set of items,
 * working in double precision.
 */
#include "fsrs/loss.h"

#include <algorithm>
#include <cmath>

namespace tessalo::core::fsrs {

PointLoss cross_entropy(double recall, bool was_recalled) {
  constexpr double margin = 1e-10;
  const double r = std::clamp(recall, margin, 1 - margin);
  // The derivative of -log(r) by r is -1/r, and that of -log(1-r) is 1/(1-r).
  if (was_recalled) return {-std::log(r), -1 / r};
  return {-std::log(1 - r), 1 / (1 - r)};
}

double mean_log_loss(const Parameters& parameters, std::span<const TrainingItem> items) {
  std::array<double, parameter_count> values{};
  // The float parameters are widened so that the mean runs on Weights<double>.
  std::copy(parameters.begin(), parameters.end(), values.begin());
  const Weights<double> w(values);
  double total = 0;
  std::size_t count = 0;
  for (const auto& item : items) {
    // Same-day final answers are neither scored nor counted.
    if (item.back().elapsed_days == 0) continue;
    total += cross_entropy(predicted_recall(w, std::span(item)), recalled(item.back())).loss;
    ++count;
  }
  return count == 0 ? 0 : total / static_cast<double>(count);
}

}  // namespace tessalo::core::fsrs
