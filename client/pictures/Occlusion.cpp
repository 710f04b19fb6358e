/*
 * Does the arithmetic for picture-occlusion boxes and plans a note's cards. Every coordinate
 * passes through clamp, so NaN, infinity and out-of-range values end up inside the picture.
 * resized builds on box and fitted. plan matches wanted ordinals to existing cards, or derives new
 * name-based ids for them.
 */
#include "Occlusion.h"

#include "CardIdentity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tessalo {

namespace Occlusion {

namespace {

// Not finite: lo; not above lo: lo; above hi: hi.
double clamp(double value, double lo, double hi) {
  // Positive infinity gives lo as well, not hi.
  if (!std::isfinite(value) || value <= lo) return lo;
  return value > hi ? hi : value;
}

double clampUnit(double value) { return clamp(value, 0, 1); }

}  // namespace

QList<qint64> ordinals(const QList<Shape>& shapes) {
  QList<qint64> result;
  result.reserve(shapes.size());
  for (const Shape& shape : shapes) result.append(shape.ord);
  // Sorting before unique is what removes every duplicate, so [3, 1, 3] gives [1, 3].
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

qint64 nextOrdinal(const QList<Shape>& shapes) {
  if (shapes.isEmpty()) return 1;
  // Gaps are never filled: boxes with ordinals 2 and 5 give 6.
  const qint64 largest =
      std::max_element(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) { return a.ord < b.ord; })->ord;
  // No ordinal comes near the top of the range; stopping there keeps the addition defined.
  return largest == std::numeric_limits<qint64>::max() ? largest : largest + 1;
}

// A box alone on its ordinal gets false, since a card of its own would only renumber it.
bool canTakeNewCard(qsizetype index, const QList<Shape>& shapes) {
  if (index < 0 || index >= shapes.size()) return false;
  const qint64 ord = shapes[index].ord;
  for (qsizetype other = 0; other < shapes.size(); ++other) {
    if (other != index && shapes[other].ord == ord) return true;
  }
  return false;
}

QList<Shape> assign(qsizetype index, qint64 ord, QList<Shape> shapes) {
  // An index out of range leaves the list as it was.
  if (index >= 0 && index < shapes.size()) shapes[index].ord = ord;
  return shapes;
}

Shape box(QPointF a, QPointF b, qint64 ord) {
  // Each end is clamped before the box is formed. A drag from (0.8, 0.2) to (1.3, 0.1) gives x
  // 0.8, y 0.1, w 0.2, h 0.1.
  const double ax = clampUnit(a.x()), ay = clampUnit(a.y());
  const double bx = clampUnit(b.x()), by = clampUnit(b.y());
  return {ord, std::min(ax, bx), std::min(ay, by), std::abs(ax - bx), std::abs(ay - by)};
}

Shape fitted(Shape shape) {
  // The size is fitted before the position, so the position's limit uses the final size. For
  // example, w 0.3 with x 0.9 gives x 0.7.
  shape.w = clamp(shape.w, minSide, 1);
  shape.h = clamp(shape.h, minSide, 1);
  shape.x = clamp(shape.x, 0, std::max(1 - shape.w, 0.0));
  shape.y = clamp(shape.y, 0, std::max(1 - shape.h, 0.0));
  return shape;
}

QPointF fraction(QPointF point, QSizeF size) {
  // The test is written with ! so that NaN sizes also give the origin.
  if (!(size.width() > 0) || !(size.height() > 0)) return {0, 0};
  return {clampUnit(point.x() / size.width()), clampUnit(point.y() / size.height())};
}

std::optional<Handle> handle(QPointF point, const Shape& shape, QSizeF reach) {
  const std::array<std::pair<Handle, QPointF>, 4> corners = {{
      {Handle::topLeft, {shape.x, shape.y}},
      {Handle::topRight, {shape.x + shape.w, shape.y}},
      {Handle::bottomLeft, {shape.x, shape.y + shape.h}},
      {Handle::bottomRight, {shape.x + shape.w, shape.y + shape.h}},
  }};
  std::optional<Handle> nearest;
  double nearestDistance = 0;
  for (const auto& [corner, at] : corners) {
    const double dx = at.x() - point.x(), dy = at.y() - point.y();
    // A corner must be within reach on each axis separately. Among those, the nearest wins, and
    // the strict < keeps the earlier corner on a tie.
    if (!(std::abs(dx) <= reach.width() && std::abs(dy) <= reach.height())) continue;
    const double distance = std::hypot(dx, dy);
    if (!nearest || distance < nearestDistance) {
      nearest = corner;
      nearestDistance = distance;
    }
  }
  return nearest;
}

std::optional<qsizetype> hit(QPointF point, const QList<Shape>& shapes) {
  // The search runs from last to first, so the box drawn on top wins.
  for (qsizetype index = shapes.size() - 1; index >= 0; --index) {
    const Shape& s = shapes[index];
    if (s.x <= point.x() && point.x() <= s.x + s.w && s.y <= point.y() && point.y() <= s.y + s.h) return index;
  }
  return std::nullopt;
}

Shape moved(Shape shape, QSizeF offset) {
  // The offset is the total since the press, added to the original box, so clamping at an edge
  // loses nothing.
  shape.x = clamp(shape.x + offset.width(), 0, std::max(1 - shape.w, 0.0));
  shape.y = clamp(shape.y + offset.height(), 0, std::max(1 - shape.h, 0.0));
  return shape;
}

Shape resized(const Shape& shape, Handle handle, QPointF point) {
  const double left = shape.x, top = shape.y, right = shape.x + shape.w, bottom = shape.y + shape.h;
  QPointF anchor;
  switch (handle) {
    // The anchor is the corner opposite the one dragged, and it stays where it is.
    case Handle::topLeft: anchor = {right, bottom}; break;
    case Handle::topRight: anchor = {left, bottom}; break;
    case Handle::bottomLeft: anchor = {right, top}; break;
    case Handle::bottomRight: anchor = {left, top}; break;
  }
  // For example, box (0.2, 0.2, 0.3, 0.3) with the bottom-right handle dragged to (0.1, 0.6) gives
  // x 0.1, w 0.1, y 0.2, h 0.4: the box flips to the left of the anchor.
  Shape b = box(anchor, point, shape.ord);
  // Past the anchor the box flips; it never collapses below the smallest drag.
  if (b.w < minDragSide) {
    // With the anchor x at 0.5 and the point at 0.497, the width 0.003 becomes 0.01 and x becomes
    // 0.49.
    if (point.x() < anchor.x()) b.x = anchor.x() - minDragSide;
    b.w = minDragSide;
  }
  if (b.h < minDragSide) {
    if (point.y() < anchor.y()) b.y = anchor.y() - minDragSide;
    b.h = minDragSide;
  }
  return fitted(b);
}

}  // namespace Occlusion

namespace OcclusionCards {

QList<Slot> plan(const QString& noteID, const QList<qint64>& wanted, const QList<wire::Card>& existing) {
  QList<Slot> planned;
  // New ids hash the lower-cased note id, "|" and the ordinal, so every device derives the same
  // id.
  const QString notePrefix = noteID.toLower() + u'|';
  for (const qint64 ordinal : wanted) {
    // When several existing cards share an ordinal, the first one found supplies the id.
    const auto card = std::find_if(existing.begin(), existing.end(),
                                   [&](const wire::Card& c) { return c.ordinal == ordinal; });
    const QString id = card != existing.end()
                           ? card->id
                           : CardIdentity::uuid5(CardIdentity::cardNamespace, notePrefix + QString::number(ordinal));
    planned.append({id, ordinal, false});
  }
  for (const wire::Card& card : existing) {
    // Existing cards that are no longer wanted are kept and marked suspended, never dropped.
    if (!wanted.contains(card.ordinal)) planned.append({card.id, card.ordinal, true});
  }
  return planned;
}

}  // namespace OcclusionCards

}  // namespace tessalo
