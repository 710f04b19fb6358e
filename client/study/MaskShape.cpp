/*
 * Draws a card's boxes over its picture: fractions_ hold each box as parts of the frame, rects
 * scales them to the item's current size, path joins them into one shape, and paint fills that
 * shape with color_. Setters repaint only on a real change.
 */
#include "MaskShape.h"

#include <QPainter>

#include <cmath>

namespace tessalo {
namespace {

// A NaN or infinite value places or sizes that part of a box as 0.
double finite(double value) { return std::isfinite(value) ? value : 0; }

}  // namespace

MaskShape::MaskShape(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

QVariantList MaskShape::fractions() const {
  QVariantList list;
  for (const QRectF& rect : fractions_) list.append(rect);
  return list;
}

void MaskShape::setFractions(const QVariantList& fractions) {
  QList<QRectF> rects;
  for (const QVariant& value : fractions) rects.append(value.toRectF());
  if (rects == fractions_) return;
  fractions_ = rects;
  emit fractionsChanged();
  update();
}

void MaskShape::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit colorChanged();
  update();
}

QList<QRectF> MaskShape::rects(const QList<QRectF>& fractions, const QRectF& frame) {
  QList<QRectF> result;
  result.reserve(fractions.size());
  for (const QRectF& f : fractions) {
    // E.g. (0.25, 0.5, 0.5, 0.25) in a 400 by 300 frame at 0,0 gives a 200 by 75 rect at (100,
    // 150).
    result.append(QRectF(frame.x() + finite(f.x()) * frame.width(), frame.y() + finite(f.y()) * frame.height(),
                         finite(f.width()) * frame.width(), finite(f.height()) * frame.height()));
  }
  return result;
}

double MaskShape::aspect(std::optional<double> ratio) {
  if (!ratio || !std::isfinite(*ratio) || *ratio <= 0) return 4.0 / 3.0;
  // Inverts the ratio: 0.75 gives 1.333; a ratio so small that its inverse overflows falls back to
  // 4/3.
  const double aspect = 1 / *ratio;
  return std::isfinite(aspect) ? aspect : 4.0 / 3.0;
}

QList<QRectF> MaskShape::boxes(const wire::Card& card, bool asked) {
  QList<QRectF> result;
  for (const auto& shape : card.shapes.value_or(QList<wire::Card::Shape>())) {
    // Compares whether the shape's ord matches with asked, so false collects every box not asked
    // for.
    if ((shape.ord == card.ordinal) == asked) result.append(QRectF(shape.x, shape.y, shape.w, shape.h));
  }
  return result;
}

QPainterPath MaskShape::path(const QList<QRectF>& fractions, const QRectF& frame) {
  QPainterPath path;
  // Odd-even filling would open the overlap of two boxes and show what both are meant to hide.
  path.setFillRule(Qt::WindingFill);
  for (const QRectF& rect : rects(fractions, frame)) path.addRoundedRect(rect, cornerRadius, cornerRadius);
  return path;
}

void MaskShape::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(path(fractions_, QRectF(0, 0, width(), height())), color_);
}

}  // namespace tessalo
