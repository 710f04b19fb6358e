/*
 * Paints the mark on a 24-unit grid that is scaled into the largest centred square of the item,
 * and repaints whenever the theme changes. The card outlines are drawn in the theme's ink and the
 * text line in its moss colour.
 */
#include "kit/Mark.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tessalo {

namespace {

constexpr qreal corner = 1.375;

// The bounding square of a corner arc centred on the given point, so each arcTo draws a quarter
// circle of radius `corner`; centre (8.5, 7.75) gives a box at (7.125, 6.375) of side 2.75.
QRectF cornerBox(qreal centreX, qreal centreY) {
  return {centreX - corner, centreY - corner, 2 * corner, 2 * corner};
}

}  // namespace

Mark::Mark(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(Theme::instance(), &Theme::changed, this, [this] { update(); });
}

QRectF Mark::square(const QSizeF& bounds) {
  // The side is the smaller dimension and never negative; bounds 40×24 give side 24 at (8, 0).
  const qreal side = std::max<qreal>(0, std::min(bounds.width(), bounds.height()));
  return {(bounds.width() - side) / 2, (bounds.height() - side) / 2, side, side};
}

void Mark::paint(QPainter* painter) {
  const QRectF box = square(size());
  if (box.isEmpty()) return;
  const Theme* theme = Theme::instance();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->translate(box.topLeft());
  // After this, one grid unit is a twenty-fourth of the square's side.
  painter->scale(box.width() / 24, box.width() / 24);

  QPen outline(theme->ink(), 2.25, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  outline.setMiterLimit(10);
  painter->setPen(outline);
  painter->setBrush(Qt::NoBrush);

  // The back card stops where the front card begins.
  QPainterPath back;
  // The path is open and runs clockwise. It starts on the front card's top edge (y 9.375) and ends
  // on its right edge (x 16.875), so the flat caps butt against the front outline.
  back.moveTo(7.125, 9.375);
  back.lineTo(7.125, 7.75);
  back.arcTo(cornerBox(8.5, 7.75), 180, -90);
  back.lineTo(18.5, 6.375);
  back.arcTo(cornerBox(18.5, 7.75), 90, -90);
  back.lineTo(19.875, 13.25);
  back.arcTo(cornerBox(18.5, 13.25), 0, -90);
  back.lineTo(16.875, 14.625);
  painter->drawPath(back);

  painter->drawRoundedRect(QRectF(4.125, 9.375, 12.75, 8.25), corner, corner);

  painter->setPen(QPen(theme->moss(), 2.25, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
  // The line sits at y 13.5, halfway down the front card (9.375 to 17.625).
  painter->drawLine(QPointF(7.875, 13.5), QPointF(11.625, 13.5));
}

}  // namespace tessalo
