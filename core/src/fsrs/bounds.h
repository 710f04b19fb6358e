// The range each model parameter is kept in. Accepted parameter lists are clipped into it, and
// training projects its steps back into it.
#pragma once

#include <array>
#include <cstddef>

#include "fsrs/weights.h"

namespace tessalo::core::fsrs {

struct ParameterBound {
  float low;
  float high;
};

// `relearning_steps` above 1 lowers the ceiling of the short-term parameters, so that several
// same-day steps after a lapse cannot lift stability above its value before the lapse.
std::array<ParameterBound, parameter_count> parameter_bounds(const Parameters& w,
                                                             std::size_t relearning_steps);

Parameters clip_parameters(const Parameters& w, std::size_t relearning_steps);

}  // namespace tessalo::core::fsrs
