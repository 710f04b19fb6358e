/*
 * Paints one review-log row's outline on a Qt Quick item. path builds the shape from the row's
 * rect, whether the row opens or closes its day, and the corner radius; paint fills the closed
 * shape and strokes the open one. Each setter goes through assign, which emits changed and
 * schedules a repaint only when the value differs.
 */
#include "RowEdges.h"

#include <QPainter>

namespace tessalo {

RowEdges::RowEdges(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

QPainterPath RowEdges::path(const QRectF& rect, bool first, bool last, qreal r, bool closed) {
  // Half-pixel insets centre a one-pixel stroke on whole pixels; a middle row keeps its full top
  // and bottom so its sides meet the neighbours' without a gap.
  const qreal left = rect.left() + 0.5;
  const qreal right = rect.right() - 0.5;
  const qreal top = first ? rect.top() + 0.5 : rect.top();
  const qreal bottom = last ? rect.bottom() - 0.5 : rect.bottom();
  const qreal sideTop = first ? top + r : top;
  const qreal sideBottom = last ? bottom - r : rect.bottom();
  const qreal d = 2 * r;

  QPainterPath path;
  if (first) {
    path.moveTo(left, sideTop);
    path.arcTo(QRectF(left, top, d, d), 180, -90);
    path.lineTo(right - r, top);
    path.arcTo(QRectF(right - d, top, d, d), 90, -90);
  } else {
    // Open and not first, the path starts on the right side with no top edge; closed, it draws a
    // straight top instead.
    path.moveTo(closed ? left : right, sideTop);
    if (closed) path.lineTo(right, sideTop);
  }
  path.lineTo(right, sideBottom);
  if (last) {
    path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    path.lineTo(left + r, bottom);
    path.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
  } else if (closed) {
    path.lineTo(left, sideBottom);
  } else {
    // A move, not a line, so no bottom edge is stroked before the left side is drawn upward.
    path.moveTo(left, sideBottom);
  }
  path.lineTo(left, sideTop);
  if (closed) path.closeSubpath();
  return path;
}

void RowEdges::paint(QPainter* painter) {
  const QRectF rect(0, 0, width(), height());
  painter->setRenderHint(QPainter::Antialiasing);
  // An invalid or fully transparent colour draws nothing.
  if (fill_.isValid() && fill_.alpha() > 0) painter->fillPath(path(rect, first_, last_, radius_, true), fill_);
  if (stroke_.isValid() && stroke_.alpha() > 0) {
    painter->strokePath(path(rect, first_, last_, radius_), QPen(stroke_, 1));
  }
}

template <class T>
void RowEdges::assign(T& field, const T& value) {
  if (field == value) return;
  field = value;
  emit changed();
  update();
}

void RowEdges::setFirst(bool first) { assign(first_, first); }
void RowEdges::setLast(bool last) { assign(last_, last); }
void RowEdges::setRadius(qreal radius) { assign(radius_, radius); }
void RowEdges::setFill(const QColor& color) { assign(fill_, color); }
void RowEdges::setStroke(const QColor& color) { assign(stroke_, color); }

}  // namespace tessalo
