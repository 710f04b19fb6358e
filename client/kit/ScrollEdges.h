// Whether a vertical scroll view hides content above or below what it shows, and the gradient
// ramps of the fades drawn over those edges.
#pragma once

#include <QtGlobal>

#include <array>
#include <utility>

namespace tessalo {

struct ScrollEdges {
  bool above = false;
  bool below = false;
  bool operator==(const ScrollEdges&) const = default;

  // From the visible rectangle's top and bottom in content coordinates. A point of slack at each
  // end keeps a fade from flickering at rest.
  static ScrollEdges of(qreal visibleTop, qreal visibleBottom, qreal contentHeight) {
    return {visibleTop > 1, visibleBottom < contentHeight - 1};
  }
};

namespace ScrollFadeSpec {
// (location, opacity) pairs from the transparent end to the solid end.
inline constexpr std::array<std::pair<qreal, qreal>, 4> ramp{
    {{0.0, 0.0}, {0.45, 0.6}, {0.86, 1.0}, {1.0, 1.0}}};
// The bottom fade runs the ramp downwards; the top fade runs it mirrored, solid at the top.
std::array<std::pair<qreal, qreal>, 4> bottomStops();
std::array<std::pair<qreal, qreal>, 4> topStops();
}  // namespace ScrollFadeSpec

}  // namespace tessalo
