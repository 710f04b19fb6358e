// The FSRS-6 formulas, one per quantity, over a scalar type T: float for scheduling, a
// differentiable number for training. T must be constructible from float and offer + - * /,
// unary -, operator< and exp, log, pow(T, T) found by unqualified lookup (std:: for float).
// Ratings are 1 (Again) to 4 (Easy); callers check them. The weights W are Weights<T> or a type
// derived from it that offers its own overloads of the quantities of the parameters alone
// (KeptWeights), found in place of these by argument-dependent lookup.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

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
template <class W, class T = typename W::Scalar>
T forgetting_factor(const W& w) {
  using std::pow;
  return pow(T(0.9f), T(1.0f) / -w.decay()) - T(1.0f);
}

// The interval factor of a retention: an interval is stability / forgetting_factor times this.
template <class W, class T = typename W::Scalar>
T retention_factor(const W& w, const T& desired_retention) {
  using std::pow;
  return pow(desired_retention, T(1.0f) / -w.decay()) - T(1.0f);
}

// Probability of recall after `elapsed_days` at the given stability.
template <class W, class T = typename W::Scalar>
T retrievability(const W& w, const T& elapsed_days, const T& stability) {
  using std::pow;
  return pow(elapsed_days / stability * forgetting_factor(w) + T(1.0f), -w.decay());
}

// Days until recall falls to `desired_retention`; not clamped (a retention outside (0, 1) gives a
// negative or infinite interval, which the caller rounds).
template <class W, class T = typename W::Scalar>
T interval_for_retention(const W& w, const T& stability, const T& desired_retention) {
  using std::pow;
  return stability / forgetting_factor(w) * retention_factor(w, desired_retention);
}

template <class W, class T = typename W::Scalar>
T init_stability(const W& w, int rating) {
  return w.initial_stability(rating);
}

// Unclamped: mean reversion pulls towards the raw value for Easy.
template <class W, class T = typename W::Scalar>
T init_difficulty(const W& w, int rating) {
  using std::exp;
  return w.initial_difficulty_base() - exp(w.initial_difficulty_slope() * T(float(rating - 1))) +
         T(1.0f);
}

// A change of difficulty shrinks as difficulty nears its ceiling of 10.
template <class T>
T linear_damping(const T& delta, const T& difficulty) {
  return (T(10.0f) - difficulty) * (delta / T(9.0f));
}

template <class W, class T = typename W::Scalar>
T next_difficulty(const W& w, const T& difficulty, int rating) {
  T delta = -w.difficulty_step() * T(float(rating - 3));
  return difficulty + linear_damping(delta, difficulty);
}

template <class W, class T = typename W::Scalar>
T mean_reversion(const W& w, const T& difficulty) {
  return w.mean_reversion_weight() * (init_difficulty(w, 4) - difficulty) + difficulty;
}

template <class W, class T = typename W::Scalar>
T difficulty_after(const W& w, const T& difficulty, int rating) {
  return clamp_difficulty(mean_reversion(w, next_difficulty(w, difficulty, rating)));
}

// e^w8, the scale of every successful recall's growth.
template <class W, class T = typename W::Scalar>
T recall_growth_scale(const W& w) {
  using std::exp;
  return exp(w.recall_scale());
}

// The growth of a successful recall at retrievability r before the rating's bonus, which is all
// that Hard, Good and Easy do not share.
template <class W, class T = typename W::Scalar>
T recall_growth(const W& w, const T& stability, const T& difficulty, const T& r) {
  using std::exp;
  using std::pow;
  return recall_growth_scale(w) * (T(11.0f) - difficulty) *
         pow(stability, -w.recall_stability_exponent()) *
         (exp((T(1.0f) - r) * w.recall_retrievability_gain()) - T(1.0f));
}

template <class W, class T = typename W::Scalar>
T recall_bonus(const W& w, int rating) {
  return rating == 2 ? w.hard_penalty() : rating == 4 ? w.easy_bonus() : T(1.0f);
}

// Rating 2 to 4 after a recall with the growth recall_growth gave.
template <class W, class T = typename W::Scalar>
T stability_after_growth(const W& w, const T& stability, const T& growth, int rating) {
  return stability * (growth * recall_bonus(w, rating) + T(1.0f));
}

// Rating 2 to 4 at retrievability r (recall succeeded).
template <class W, class T = typename W::Scalar>
T stability_after_success(const W& w, const T& stability, const T& difficulty, const T& r,
                          int rating) {
  return stability_after_growth(w, stability, recall_growth(w, stability, difficulty, r), rating);
}

// What a lapse's stability is divided by at most: the same-day formula's factor for Again.
template <class W, class T = typename W::Scalar>
T lapse_ceiling_divisor(const W& w) {
  using std::exp;
  return exp(w.short_term_scale() * w.short_term_offset());
}

// Rating 1 at retrievability r (a lapse). Never above what the same-day formula would keep.
template <class W, class T = typename W::Scalar>
T stability_after_failure(const W& w, const T& stability, const T& difficulty,
                          const T& r) {
  using std::exp;
  using std::pow;
  T post_lapse = w.lapse_scale() * pow(difficulty, -w.lapse_difficulty_exponent()) *
                 (pow(stability + T(1.0f), w.lapse_stability_exponent()) - T(1.0f)) *
                 exp((T(1.0f) - r) * w.lapse_retrievability_gain());
  T ceiling = stability / lapse_ceiling_divisor(w);
  return detail::at_most(post_lapse, ceiling);
}

// The same-day growth of a rating before the stability's own share.
template <class W, class T = typename W::Scalar>
T short_term_scale_of(const W& w, int rating) {
  using std::exp;
  return exp(w.short_term_scale() * (T(float(rating - 3)) + w.short_term_offset()));
}

// A second answer on the same day (elapsed 0). Hard, Good and Easy never lower stability.
template <class W, class T = typename W::Scalar>
T stability_short_term(const W& w, const T& stability, int rating) {
  using std::exp;
  using std::pow;
  T increase = short_term_scale_of(w, rating) * pow(stability, -w.short_term_stability_exponent());
  if (rating >= 2) increase = detail::at_least(increase, T(1.0f));
  return stability * increase;
}

template <class W, class T = typename W::Scalar>
T next_stability(const W& w, const T& stability, const T& difficulty,
                 const T& elapsed_days, int rating) {
  if (!(T(0.0f) < elapsed_days)) return clamp_stability(stability_short_term(w, stability, rating));
  T r = retrievability(w, elapsed_days, stability);
  T next = rating == 1 ? stability_after_failure(w, stability, difficulty, r)
                       : stability_after_success(w, stability, difficulty, r, rating);
  return clamp_stability(next);
}

// The memory state after a card's first answer.
template <class W, class T = typename W::Scalar>
Memory<T> initial_memory(const W& w, int rating) {
  return {clamp_stability(init_stability(w, rating)), clamp_difficulty(init_difficulty(w, rating))};
}

// The memory state after an answer `elapsed_days` after the previous one. The state read in is
// clamped first, so a state from elsewhere (an imported seed) cannot leave the model's range.
template <class W, class T = typename W::Scalar>
Memory<T> next_memory(const W& w, const Memory<T>& memory, const T& elapsed_days,
                      int rating) {
  T stability = clamp_stability(memory.stability);
  T difficulty = clamp_difficulty(memory.difficulty);
  return {next_stability(w, stability, difficulty, elapsed_days, rating),
          difficulty_after(w, difficulty, rating)};
}

// next_memory for each rating, Again to Easy, working out once what the ratings share.
template <class W, class T = typename W::Scalar>
std::array<Memory<T>, 4> next_memories(const W& w, const Memory<T>& memory, const T& elapsed_days) {
  T stability = clamp_stability(memory.stability);
  T difficulty = clamp_difficulty(memory.difficulty);
  std::array<Memory<T>, 4> next;
  const bool same_day = !(T(0.0f) < elapsed_days);
  const T r = same_day ? T(0.0f) : retrievability(w, elapsed_days, stability);
  const T growth = same_day ? T(0.0f) : recall_growth(w, stability, difficulty, r);
  for (int rating = 1; rating <= 4; ++rating) {
    T next_stability = same_day       ? stability_short_term(w, stability, rating)
                       : rating == 1  ? stability_after_failure(w, stability, difficulty, r)
                                      : stability_after_growth(w, stability, growth, rating);
    next[static_cast<std::size_t>(rating - 1)] = {clamp_stability(next_stability),
                                                  difficulty_after(w, difficulty, rating)};
  }
  return next;
}

}  // namespace tessalo::core::fsrs
