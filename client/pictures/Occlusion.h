// The geometry of the boxes that hide parts of a picture card's picture, and the planning of a
// picture note's cards when its boxes are saved. Boxes and points are in fractions of the
// picture (0,0 top left, 1,1 bottom right) unless said otherwise. Pure functions of their
// arguments; any thread.
#pragma once

#include "records/ServerRecords.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tessalo {

namespace Occlusion {

using Shape = wire::Card::Shape;

enum class Handle { topLeft, topRight, bottomLeft, bottomRight };

// A box drawn or resized by dragging is at least this wide and high.
inline constexpr double minDragSide = 0.01;
// Any box put through `fitted` is at least this wide and high (and at most 1).
inline constexpr double minSide = 0.005;

// The distinct ordinals, ascending.
QList<qint64> ordinals(const QList<Shape>& shapes);
// The ordinal for a card that does not exist yet: one past the largest (1 for no boxes).
qint64 nextOrdinal(const QList<Shape>& shapes);
// Whether the box can move to a card of its own: it shares its ordinal with another box.
bool canTakeNewCard(qsizetype index, const QList<Shape>& shapes);
QList<Shape> assign(qsizetype index, qint64 ord, QList<Shape> shapes);

// The box spanned by a drag from `a` to `b`, in any direction, stopped at the picture's edges.
Shape box(QPointF a, QPointF b, qint64 ord);
// The box brought inside the picture, its sides between `minSide` and 1.
Shape fitted(Shape shape);
// A point in the view's coordinates as picture fractions; `size` is the picture's size in the view.
QPointF fraction(QPointF point, QSizeF size);
// The corner a press at `point` grabs: the nearest within `reach` (earlier corners win ties).
std::optional<Handle> handle(QPointF point, const Shape& shape, QSizeF reach);
// The topmost (last drawn) box containing the point, edges included.
std::optional<qsizetype> hit(QPointF point, const QList<Shape>& shapes);
// The box dragged by an offset; it stops at the picture's edges and keeps its size.
Shape moved(Shape shape, QSizeF offset);
// The box with one corner dragged to `point`; dragging past the opposite corner flips it.
Shape resized(const Shape& shape, Handle handle, QPointF point);

}  // namespace Occlusion

// What the picture-box editor holds for one picture note.
struct OcclusionDraft {
  std::optional<QString> mediaID;
  std::optional<double> ratio;
  QList<wire::Card::Shape> shapes;

  bool operator==(const OcclusionDraft&) const = default;
};

namespace OcclusionCards {

struct Slot {
  QString id;
  qint64 ordinal = 0;
  bool suspended = false;

  bool operator==(const Slot&) const = default;
};

// The note's cards after its boxes are saved: one per wanted ordinal (an existing card keeps its
// id, a new one gets a name-based id), then the existing cards no box uses any more, suspended.
QList<Slot> plan(const QString& noteID, const QList<qint64>& wanted, const QList<wire::Card>& existing);

}  // namespace OcclusionCards

}  // namespace tessalo
