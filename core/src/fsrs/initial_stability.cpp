/*
 * Fits one initial stability per first rating from how often cards were recalled at their first
 * long-term review. recall_groups tallies recall by first rating and elapsed days, and
 * best_stability searches for the stability whose forgetting curve best matches one rating's
 * groups. smooth_and_fill then puts the fitted values in rating order, derives the missing ratings
 * by geometric interpolation between present ones, and clamps all four. fit_initial_stabilities
 * runs these steps in that order and also returns how many items began with each rating.
 */
#include "fsrs/initial_stability.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "fsrs/formulas.h"

namespace tessalo::core::fsrs {
namespace {

// Recall at the first long-term review, for one first rating and one number of elapsed days.
struct RecallGroup {
  double elapsed_days;
  double recall;
  double count;
};

std::map<std::uint32_t, std::vector<RecallGroup>> recall_groups(
    std::span<const TrainingItem* const> items) {
  // Keyed by first rating, then elapsed days, with a pair of recalled answers and answers;
  // std::map keeps both levels sorted, so each rating's groups come out in ascending elapsed days.
  std::map<std::uint32_t, std::map<std::uint32_t, std::pair<double, double>>> tallies;
  for (const TrainingItem* item : items) {
    const TrainingReview& review = first_long_term_review(*item);
    // operator[] creates a zeroed tally the first time a key is seen.
    auto& [recalls, count] = tallies[item->front().rating][review.elapsed_days];
    recalls += recalled(review) ? 1 : 0;
    count += 1;
  }
  std::map<std::uint32_t, std::vector<RecallGroup>> groups;
  for (const auto& [rating, by_elapsed] : tallies) {
    for (const auto& [elapsed, tally] : by_elapsed) {
      // The count is at least 1 because every tally entry was incremented once; e.g. 3 recalled
      // out of 4 gives recall 0.75 and count 4.
      groups[rating].push_back({double(elapsed), tally.first / tally.second, tally.second});
    }
  }
  return groups;
}

// The groups' cross-entropy under the default forgetting curve at stability `s`, plus a pull
// towards the default stability so that thin data does not run to a bound.
double search_loss(const std::vector<RecallGroup>& groups, double average_recall, double s,
                   double default_s) {
  const double decay = default_parameter_values[20];
  // With this factor the predicted recall is 0.9 when elapsed days equal s: the base becomes
  // 0.9^(-1/decay), and raising it to -decay gives 0.9.
  const double factor = std::pow(0.9, -1.0 / decay) - 1.0;
  double loss = 0;
  for (const auto& g : groups) {
    // Laplace smoothing: one extra answer at the overall recall rate.
    const double recall = (g.recall * g.count + average_recall) / (g.count + 1);
    const double predicted = std::pow(g.elapsed_days / s * factor + 1.0, -decay);
    // Each group's term is weighted by its count, so larger groups pull harder on the fit.
    loss -= (recall * std::log(predicted) + (1 - recall) * std::log(1 - predicted)) * g.count;
  }
  // The penalty grows by one unit of loss for every 16 days between s and the default stability.
  return loss + std::abs(s - default_s) / 16.0;
}

// Ternary search: the loss has one minimum in the range.
double best_stability(const std::vector<RecallGroup>& groups, double average_recall,
                      double default_s) {
  double low = stability_min;
  double high = initial_stability_max;
  double best = default_s;
  // Each step keeps two thirds of the range, stopping after 1000 steps or once the range is
  // narrower than double epsilon; best stays default_s only if the loop never runs.
  for (int step = 0; step < 1000 && high - low > 2.220446049250313e-16; ++step) {
    const double third = (high - low) / 3.0;
    const double a = low + third;
    const double b = high - third;
    // A lower loss at a means the minimum cannot lie above b, so the upper third is dropped;
    // otherwise the lower third is dropped.
    if (search_loss(groups, average_recall, a, default_s) <
        search_loss(groups, average_recall, b, default_s)) {
      high = b;
    } else {
      low = a;
    }
    best = (high + low) / 2.0;
  }
  return best;
}

// Weights of the geometric interpolation between ratings' stabilities.
constexpr float again_hard = 0.41f;
constexpr float hard_good = 0.54f;

// Fills the two missing ratings from the two present ones.
void fill_from_two(std::array<std::optional<float>, 4>& s) {
  const float w1 = again_hard;
  const float w2 = hard_good;
  // Copies of the four slots, so the formulas below read the original values while s is written.
  auto [r1, r2, r3, r4] = s;
  auto p = [](float base, float exponent) { return std::pow(base, exponent); };
  // The cases are tried in this order. Every formula inverts the same two interpolations: Hard =
  // Again^w1 * Good^(1-w1) and Good = Hard^(1-w2) * Easy^w2.
  if (r3 && r4) {
    const float hard = p(*r3, 1 / (1 - w2)) * p(*r4, 1 - 1 / (1 - w2));
    s[1] = hard;
    s[0] = p(hard, 1 / w1) * p(*r3, 1 - 1 / w1);
  } else if (r2 && r4) {
    const float good = p(*r2, 1 - w2) * p(*r4, w2);
    s[2] = good;
    s[0] = p(*r2, 1 / w1) * p(good, 1 - 1 / w1);
  } else if (r2 && r3) {
    s[3] = p(*r2, 1 - 1 / w2) * p(*r3, 1 / w2);
    s[0] = p(*r2, 1 / w1) * p(*r3, 1 - 1 / w1);
  } else if (r1 && r4) {
    // mix = w1 + w2 - w1*w2 (0.7286 with these weights) is the combined weight when both Hard and
    // Good are placed between Again and Easy.
    const float mix = std::fma(w1, -w2, w1 + w2);
    s[1] = p(*r1, w1 / mix) * p(*r4, 1 - w1 / mix);
    s[2] = p(*r1, 1 - w2 / mix) * p(*r4, w2 / mix);
  } else if (r1 && r3) {
    const float hard = p(*r1, w1) * p(*r3, 1 - w1);
    s[1] = hard;
    s[3] = p(hard, 1 - 1 / w2) * p(*r3, 1 / w2);
  } else if (r1 && r2) {
    const float good = p(*r1, 1 - 1 / (1 - w1)) * p(*r2, 1 / (1 - w1));
    s[2] = good;
    s[3] = p(*r2, 1 - 1 / w2) * p(good, 1 / w2);
  }
}

// Fills the one missing rating from its neighbours.
void fill_from_three(std::array<std::optional<float>, 4>& s) {
  const float w1 = again_hard;
  const float w2 = hard_good;
  auto p = [](float base, float exponent) { return std::pow(base, exponent); };
  if (!s[0]) {
    // Again is found by solving Hard = Again^w1 * Good^(1-w1).
    s[0] = p(*s[1], 1 / w1) * p(*s[2], 1 - 1 / w1);
  } else if (!s[1]) {
    s[1] = p(*s[0], w1) * p(*s[2], 1 - w1);
  } else if (!s[2]) {
    s[2] = p(*s[1], 1 - w2) * p(*s[3], w2);
  } else if (!s[3]) {
    // Easy is found by solving Good = Hard^(1-w2) * Easy^w2.
    s[3] = p(*s[1], 1 - 1 / w2) * p(*s[2], 1 / w2);
  }
}

}  // namespace

Expected<InitialFit, ErrorKind> fit_initial_stabilities(std::span<const TrainingItem* const> items,
                                                        double average_recall) {
  InitialFit fit{};
  std::array<std::optional<float>, 4> by_rating;
  for (const auto& [rating, groups] : recall_groups(items)) {
    // Ratings outside 1..4 are neither fitted nor counted.
    if (rating < 1 || rating > 4) continue;
    const double default_s = default_parameter_values[rating - 1];
    by_rating[rating - 1] = static_cast<float>(best_stability(groups, average_recall, default_s));
    // The counts are summed from the group sizes, and index 0 stays zero.
    for (const auto& g : groups) fit.counts[rating] += static_cast<std::uint32_t>(g.count);
  }
  auto stabilities = smooth_and_fill(by_rating, fit.counts);
  if (!stabilities) return Unexpected(stabilities.error());
  fit.stabilities = *stabilities;
  return fit;
}

Expected<InitialStabilities, ErrorKind> smooth_and_fill(std::array<std::optional<float>, 4> s,
                                                        const FirstRatingCounts& counts) {
  for (int r = 1; r <= 4; ++r) {
    // A rating with a count of zero is treated as absent, even when a value was passed in.
    if (counts[r] == 0) s[r - 1].reset();
  }
  // Lower and higher rating pairs, nearest first.
  constexpr std::pair<int, int> pairs[] = {{1, 2}, {2, 3}, {3, 4}, {1, 3}, {2, 4}, {1, 4}};
  // In each out-of-order pair, the rating with more cards gives its value to the other, and a tie
  // favours the higher rating; later pairs see the values earlier pairs wrote.
  for (auto [low, high] : pairs) {
    auto& a = s[low - 1];
    auto& b = s[high - 1];
    if (a && b && *a > *b) {
      if (counts[low] > counts[high]) {
        b = *a;
      } else {
        a = *b;
      }
    }
  }
  const auto present =
      std::count_if(s.begin(), s.end(), [](const auto& v) { return v.has_value(); });
  if (present == 0) return Unexpected(ErrorKind::NotEnoughData);
  if (present == 1) {
    const auto known =
        std::find_if(s.begin(), s.end(), [](const auto& v) { return v.has_value(); });
    const std::size_t index = static_cast<std::size_t>(known - s.begin());
    // With one rating present, all four keep the default proportions scaled by that rating's ratio
    // to its default; e.g. a fitted Good twice its default doubles every default.
    const float factor = **known / default_parameter_values[index];
    for (std::size_t i = 0; i < 4; ++i) s[i] = default_parameter_values[i] * factor;
  } else if (present == 2) {
    fill_from_two(s);
  } else if (present == 3) {
    fill_from_three(s);
  }
  InitialStabilities result{};
  for (std::size_t i = 0; i < 4; ++i) {
    // A slot still empty at this point falls back to stability_min, and every value is clamped
    // into the bounds of an initial stability.
    result[i] = std::clamp(s[i].value_or(stability_min), stability_min, initial_stability_max);
  }
  return result;
}

}  // namespace tessalo::core::fsrs
