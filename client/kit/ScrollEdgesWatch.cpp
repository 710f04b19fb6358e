/*
 * Backs the QML scroll-edges element: each setter stores a changed value and emits its own signal,
 * then recomputes the above/below pair through ScrollEdges::of and emits edgesChanged only when
 * that pair differs.
 */
#include "kit/ScrollEdgesWatch.h"

namespace tessalo {

namespace {

// Turns each (location, opacity) stop into a QPointF so QML receives plain points.
QVariantList points(const std::array<std::pair<qreal, qreal>, 4>& stops) {
  QVariantList list;
  for (const auto& [location, opacity] : stops) list << QPointF(location, opacity);
  return list;
}

}  // namespace

QVariantList ScrollEdgesWatch::topStops() { return points(ScrollFadeSpec::topStops()); }
QVariantList ScrollEdgesWatch::bottomStops() { return points(ScrollFadeSpec::bottomStops()); }

void ScrollEdgesWatch::set(qreal& field, qreal value, void (ScrollEdgesWatch::*changed)()) {
  if (field == value) return;
  field = value;
  emit(this->*changed)();
  const ScrollEdges edges = ScrollEdges::of(m_top, m_bottom, m_content);
  if (edges == m_edges) return;
  m_edges = edges;
  emit edgesChanged();
}

}  // namespace tessalo
