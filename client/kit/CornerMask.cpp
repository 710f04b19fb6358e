#include "kit/CornerMask.h"

#include <QPainter>

#include <algorithm>

namespace tessalo {

CornerMask::CornerMask(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void CornerMask::setArea(const QRectF& area) {
  if (area_ == area) return;
  area_ = area;
  emit areaChanged();
  update();
}

void CornerMask::setRadius(qreal radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  emit radiusChanged();
  update();
}

void CornerMask::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit colorChanged();
  update();
}

QPainterPath CornerMask::corners(const QRectF& area, qreal radius) {
  const qreal r = std::clamp(radius, 0.0, std::min(area.width(), area.height()) / 2);
  if (area.isEmpty() || r <= 0) return {};
  // One path with an odd-even fill rather than a subtraction, which leaves seams along the
  // straight edges; the frame a pixel outside covers a picture edge that falls between pixels.
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(area.adjusted(-1, -1, 1, 1));
  path.addRoundedRect(area, r, r);
  return path;
}

void CornerMask::paint(QPainter* painter) {
  const QRectF target = area_.isEmpty() ? boundingRect() : area_;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(corners(target, radius_), color_);
}

}  // namespace tessalo
