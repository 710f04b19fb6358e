// The optimiser of training: Adam steps over the parameters and a learning rate that falls along
// half a cosine from its start to zero over the planned number of steps. Plain values.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "fsrs/weights.h"

namespace tessalo::core::fsrs {

using Gradient = std::array<double, parameter_count>;

class Adam {
 public:
  // Moves `w` against the gradient by about `rate` per parameter.
  void step(double rate, Parameters& w, const Gradient& gradient) {
    ++steps_;
    const double first_correction = 1 - std::pow(beta1, steps_);
    const double second_correction = 1 - std::pow(beta2, steps_);
    for (std::size_t i = 0; i < parameter_count; ++i) {
      const double g = gradient[i];
      first_[i] = first_[i] * beta1 + g * (1 - beta1);
      second_[i] = second_[i] * beta2 + g * g * (1 - beta2);
      const double move =
          (first_[i] / first_correction) / (std::sqrt(second_[i] / second_correction) + epsilon);
      w[i] = static_cast<float>(w[i] - rate * move);
    }
  }

 private:
  static constexpr double beta1 = 0.9;
  static constexpr double beta2 = 0.999;
  static constexpr double epsilon = 1e-8;
  int steps_ = 0;
  Gradient first_{};
  Gradient second_{};
};

class CosineSchedule {
 public:
  CosineSchedule(double initial_rate, std::size_t planned_steps)
      : initial_(initial_rate), planned_(static_cast<double>(planned_steps)) {}

  // The rate for the next step: the first step already uses a slightly lowered rate.
  double next() {
    ++taken_;
    return initial_ * (1 + std::cos(std::numbers::pi * taken_ / planned_)) / 2;
  }

 private:
  double initial_;
  double planned_;
  double taken_ = 0;
};

}  // namespace tessalo::core::fsrs
