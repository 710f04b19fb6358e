/*
 * The bottom fade uses the ramp as it is. The top fade reverses the stop order and mirrors each
 * location, so (0.45, 0.6) becomes (0.55, 0.6) and locations still ascend.
 */
#include "kit/ScrollEdges.h"

namespace tessalo::ScrollFadeSpec {

std::array<std::pair<qreal, qreal>, 4> bottomStops() { return ramp; }

std::array<std::pair<qreal, qreal>, 4> topStops() {
  std::array<std::pair<qreal, qreal>, 4> stops;
  for (std::size_t index = 0; index < ramp.size(); ++index) {
    const auto& [location, opacity] = ramp[ramp.size() - 1 - index];
    stops[index] = {1.0 - location, opacity};
  }
  return stops;
}

}  // namespace tessalo::ScrollFadeSpec
