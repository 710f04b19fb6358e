/*
 * Paints a dashed rounded outline in `color_`. Setting an equal colour does nothing; a new one
 * emits `colorChanged` and repaints.
 */
#include "DashedFrame.h"

#include <QPainter>

namespace tessalo {

DashedFrame::DashedFrame(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void DashedFrame::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit colorChanged();
  update();
}

void DashedFrame::paint(QPainter* painter) {
  QPen pen(color_, 1);
  pen.setDashPattern({4, 3});
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // The half-pixel offset centres the 1-wide stroke on a pixel row and keeps it inside the item.
  painter->drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
}

}  // namespace tessalo
