// The FSRS-6 formulas, one per quantity, over a scalar type T: float for scheduling, a
// differentiable number for training. T must be constructible from float and offer + - * /,
// unary -, operator< and exp, log, pow(T, T) found by unqualified lookup (std:: for float).
// Ratings are 1 (Again) to 4 (Easy); callers check them.
#pragma once

#include <cmath>

#include "fsrs/weights.h"

namespace tessalo::core::fsrs {

inline constexpr float stability_min = 0.001f;
inline constexpr float stability_max = 36500.0f;
inline constexpr float difficulty_min = 1.0f;
inline constexpr float difficulty_max = 10.0f;
// Initial stabilities, in days, are kept at or below this when parameters are accepted.
inline constexpr float initial_stability_max = 100.0f;

template <class T>
struct Memory {
  T stability;
  T difficulty;
};

namespace detail {

// Clamping keeps the value itself (not a copy of a bound built from it) when it lies inside, so a
// differentiable T keeps its derivative there and has none at a bound.
template <class T>
T clamp(const T& x, float low, float high) {
  if (x < T(low)) return T(low);
  if (T(high) < x) return T(high);
  return x;
}

template <class T>
T at_least(const T& x, const T& low) {
  return x < low ? low : x;
}

template <class T>
T at_most(const T& x, const T& high) {
  return high < x ? high : x;
}

}  // namespace detail

template <class T>
T clamp_stability(const T& stability) {
  return detail::clamp(stability, stability_min, stability_max);
}

template <class T>
T clamp_difficulty(const T& difficulty) {
  return detail::clamp(difficulty, difficulty_min, difficulty_max);
}

// The curve's exponent is -decay; the factor makes recall exactly 90 % after `stability` days.
template <class T>
T forgetting_factor(const Weights<T>& w) {
  using std::pow;
  return pow(T(0.9f), T(1.0f) / -w.decay()) - T(1.0f);
}

// Probability of recall after `elapsed_days` at the given stability.
template <class T>
T retrievability(const Weights<T>& w, const T& elapsed_days, const T& stability) {
  using std::pow;
  return pow(elapsed_days / stability * forgetting_factor(w) + T(1.0f), -w.decay());
}

// Days until recall falls to `desired_retention`; not clamped (a retention outside (0, 1) gives a
// negative or infinite interval, which the caller rounds).
template <class T>
T interval_for_retention(const Weights<T>& w, const T& stability, const T& desired_retention) {
  using std::pow;
  return stability / forgetting_factor(w) *
         (pow(desired_retention, T(1.0f) / -w.decay()) - T(1.0f));
}

template <class T>
T init_stability(const Weights<T>& w, int rating) {
  return w.initial_stability(rating);
}

// Unclamped: mean reversion pulls towards the raw value for Easy.
template <class T>
T init_difficulty(const Weights<T>& w, int rating) {
  using std::exp;
  return w.initial_difficulty_base() - exp(w.initial_difficulty_slope() * T(float(rating - 1))) +
         T(1.0f);
}

// A change of difficulty shrinks as difficulty nears its ceiling of 10.
template <class T>
T linear_damping(const T& delta, const T& difficulty) {
  return (T(10.0f) - difficulty) * (delta / T(9.0f));
}

template <class T>
T next_difficulty(const Weights<T>& w, const T& difficulty, int rating) {
  T delta = -w.difficulty_step() * T(float(rating - 3));
  return difficulty + linear_damping(delta, difficulty);
}

template <class T>
T mean_reversion(const Weights<T>& w, const T& difficulty) {
  return w.mean_reversion_weight() * (init_difficulty(w, 4) - difficulty) + difficulty;
}

template <class T>
T difficulty_after(const Weights<T>& w, const T& difficulty, int rating) {
  return clamp_difficulty(mean_reversion(w, next_difficulty(w, difficulty, rating)));
}

// Rating 2 to 4 at retrievability r (recall succeeded).
template <class T>
T stability_after_success(const Weights<T>& w, const T& stability, const T& difficulty, const T& r,
                          int rating) {
  using std::exp;
  using std::pow;
  T bonus = rating == 2 ? w.hard_penalty() : rating == 4 ? w.easy_bonus() : T(1.0f);
  T growth = exp(w.recall_scale()) * (T(11.0f) - difficulty) *
             pow(stability, -w.recall_stability_exponent()) *
             (exp((T(1.0f) - r) * w.recall_retrievability_gain()) - T(1.0f)) * bonus;
  return stability * (growth + T(1.0f));
}

// Rating 1 at retrievability r (a lapse). Never above what the same-day formula would keep.
template <class T>
T stability_after_failure(const Weights<T>& w, const T& stability, const T& difficulty,
                          const T& r) {
  using std::exp;
  using std::pow;
  T post_lapse = w.lapse_scale() * pow(difficulty, -w.lapse_difficulty_exponent()) *
                 (pow(stability + T(1.0f), w.lapse_stability_exponent()) - T(1.0f)) *
                 exp((T(1.0f) - r) * w.lapse_retrievability_gain());
  T ceiling = stability / exp(w.short_term_scale() * w.short_term_offset());
  return detail::at_most(post_lapse, ceiling);
}

// A second answer on the same day (elapsed 0). Hard, Good and Easy never lower stability.
template <class T>
T stability_short_term(const Weights<T>& w, const T& stability, int rating) {
  using std::exp;
  using std::pow;
  T increase = exp(w.short_term_scale() * (T(float(rating - 3)) + w.short_term_offset())) *
               pow(stability, -w.short_term_stability_exponent());
  if (rating >= 2) increase = detail::at_least(increase, T(1.0f));
  return stability * increase;
}

template <class T>
T next_stability(const Weights<T>& w, const T& stability, const T& difficulty,
                 const T& elapsed_days, int rating) {
  if (!(T(0.0f) < elapsed_days)) return clamp_stability(stability_short_term(w, stability, rating));
  T r = retrievability(w, elapsed_days, stability);
  T next = rating == 1 ? stability_after_failure(w, stability, difficulty, r)
                       : stability_after_success(w, stability, difficulty, r, rating);
  return clamp_stability(next);
}

// The memory state after a card's first answer.
template <class T>
Memory<T> initial_memory(const Weights<T>& w, int rating) {
  return {clamp_stability(init_stability(w, rating)), clamp_difficulty(init_difficulty(w, rating))};
}

// The memory state after an answer `elapsed_days` after the previous one. The state read in is
// clamped first, so a state from elsewhere (an imported seed) cannot leave the model's range.
template <class T>
Memory<T> next_memory(const Weights<T>& w, const Memory<T>& memory, const T& elapsed_days,
                      int rating) {
  T stability = clamp_stability(memory.stability);
  T difficulty = clamp_difficulty(memory.difficulty);
  return {next_stability(w, stability, difficulty, elapsed_days, rating),
          difficulty_after(w, difficulty, rating)};
}

}  // namespace tessalo::core::fsrs
