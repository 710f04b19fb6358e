/*
 * Paints a dashed rounded rectangle that sits fully inside the item; each color or radius change
 * repaints it.
 */
#include "DashedOutline.h"

#include <QPainter>

namespace tessalo {

namespace {

constexpr qreal lineWidth = 2;
constexpr qreal dashOn = 6;
constexpr qreal dashOff = 4;

}  // namespace

DashedOutline::DashedOutline(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &DashedOutline::changed, this, [this] { update(); });
}

void DashedOutline::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, lineWidth);
  // Qt counts dash lengths in pen widths: 6/2 = 3 and 4/2 = 2 give 6-pixel dashes and 4-pixel
  // gaps.
  pen.setDashPattern({dashOn / lineWidth, dashOff / lineWidth});
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // The stroke is centred on the path, so a half-width inset keeps it inside the item, and
  // shrinking the radius by the inset keeps the outer curve at radius_.
  const qreal inset = lineWidth / 2;
  painter->drawRoundedRect(QRectF(inset, inset, width() - lineWidth, height() - lineWidth), radius_ - inset,
                           radius_ - inset);
}

}  // namespace tessalo
