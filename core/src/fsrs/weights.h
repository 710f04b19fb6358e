// The 21 parameters of the FSRS-6 model and the names under which the formulas read them. The
// scalar type is a template so that training can hold parameters as differentiable numbers.
#pragma once

#include <array>
#include <cstddef>

namespace tessalo::core::fsrs {

inline constexpr std::size_t parameter_count = 21;
using Parameters = std::array<float, parameter_count>;

inline constexpr Parameters default_parameter_values = {
    0.212f,  1.2931f, 2.3065f, 8.2956f, 6.4133f, 0.8334f, 3.0194f,
    0.001f,  1.8722f, 0.1666f, 0.796f,  1.4835f, 0.0614f, 0.2629f,
    1.6483f, 0.6014f, 1.8729f, 0.5425f, 0.0912f, 0.0658f, 0.1542f,
};

// Index  Name                         Used by
//  0-3   initial_stability(rating)     the first answer's stability, per rating
//  4     initial_difficulty_base       init_difficulty
//  5     initial_difficulty_slope      init_difficulty
//  6     difficulty_step               next_difficulty
//  7     mean_reversion_weight         mean_reversion
//  8     recall_scale                  stability_after_success (applied as e^w8)
//  9     recall_stability_exponent     stability_after_success
// 10     recall_retrievability_gain    stability_after_success
// 11     lapse_scale                   stability_after_failure
// 12     lapse_difficulty_exponent     stability_after_failure
// 13     lapse_stability_exponent      stability_after_failure
// 14     lapse_retrievability_gain     stability_after_failure
// 15     hard_penalty                  stability_after_success
// 16     easy_bonus                    stability_after_success
// 17     short_term_scale              stability_short_term, stability_after_failure
// 18     short_term_offset             stability_short_term, stability_after_failure
// 19     short_term_stability_exponent stability_short_term
// 20     decay                         forgetting curve and intervals (the curve's exponent is -w20)
template <class T>
class Weights {
 public:
  using Scalar = T;

  Weights() = default;
  explicit Weights(const std::array<T, parameter_count>& w) : w_(w) {}

  // rating 1..4
  const T& initial_stability(int rating) const { return w_[static_cast<std::size_t>(rating - 1)]; }
  const T& initial_difficulty_base() const { return w_[4]; }
  const T& initial_difficulty_slope() const { return w_[5]; }
  const T& difficulty_step() const { return w_[6]; }
  const T& mean_reversion_weight() const { return w_[7]; }
  const T& recall_scale() const { return w_[8]; }
  const T& recall_stability_exponent() const { return w_[9]; }
  const T& recall_retrievability_gain() const { return w_[10]; }
  const T& lapse_scale() const { return w_[11]; }
  const T& lapse_difficulty_exponent() const { return w_[12]; }
  const T& lapse_stability_exponent() const { return w_[13]; }
  const T& lapse_retrievability_gain() const { return w_[14]; }
  const T& hard_penalty() const { return w_[15]; }
  const T& easy_bonus() const { return w_[16]; }
  const T& short_term_scale() const { return w_[17]; }
  const T& short_term_offset() const { return w_[18]; }
  const T& short_term_stability_exponent() const { return w_[19]; }
  const T& decay() const { return w_[20]; }

  const std::array<T, parameter_count>& values() const { return w_; }

 private:
  std::array<T, parameter_count> w_{};
};

}  // namespace tessalo::core::fsrs
