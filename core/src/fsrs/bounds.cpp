#include "fsrs/bounds.h"

#include <algorithm>
#include <cmath>

#include "fsrs/formulas.h"

namespace tessalo::core::fsrs {

std::array<ParameterBound, parameter_count> parameter_bounds(const Parameters& w,
                                                             std::size_t relearning_steps) {
  // After a lapse at D = 1, R = 0.7, S = 1 the post-lapse stability is
  // w11 * (2^w13 - 1) * e^(0.3 * w14); each same-day step multiplies it by at most e^(w17 * w18),
  // and the product must stay at or below 1.
  float short_term_ceiling = 2.0f;
  if (relearning_steps > 1) {
    float room = -(std::log(w[11]) + std::log(std::pow(2.0f, w[13]) - 1.0f) + w[14] * 0.3f) /
                 static_cast<float>(relearning_steps);
    short_term_ceiling = std::min(std::sqrt(std::max(room, 0.01f)), 2.0f);
  }
  return {{
      {stability_min, initial_stability_max},
      {stability_min, initial_stability_max},
      {stability_min, initial_stability_max},
      {stability_min, initial_stability_max},
      {difficulty_min, difficulty_max},
      {0.001f, 4.0f},
      {0.001f, 4.0f},
      {0.001f, 0.75f},
      {0.0f, 4.5f},
      {0.0f, 0.8f},
      {0.001f, 3.5f},
      {0.001f, 5.0f},
      {0.001f, 0.25f},
      {0.001f, 0.9f},
      {0.0f, 4.0f},
      {0.0f, 1.0f},
      {1.0f, 6.0f},
      {0.0f, short_term_ceiling},
      {0.0f, short_term_ceiling},
      {0.0f, 0.8f},
      {0.1f, 0.8f},
  }};
}

Parameters clip_parameters(const Parameters& w, std::size_t relearning_steps) {
  auto bounds = parameter_bounds(w, relearning_steps);
  Parameters clipped = w;
  for (std::size_t i = 0; i < parameter_count; ++i) {
    clipped[i] = std::clamp(w[i], bounds[i].low, bounds[i].high);
  }
  return clipped;
}

}  // namespace tessalo::core::fsrs
