// Rounds the corners of what lies under it by painting the area outside a rounded rectangle in
// the colour of the surface around it. Clipping a picture to a rounded shape would need a shader
// layer; a picture on a plain card needs no more than this.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class CornerMask : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The rectangle whose corners are rounded, in the item's coordinates; the whole item when empty.
  Q_PROPERTY(QRectF area READ area WRITE setArea NOTIFY areaChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit CornerMask(QQuickItem* parent = nullptr);

  QRectF area() const { return area_; }
  void setArea(const QRectF& area);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void paint(QPainter* painter) override;

  // The corner pieces between `area` and its rounded rectangle, with a pixel's frame around.
  static QPainterPath corners(const QRectF& area, qreal radius);

 signals:
  void areaChanged();
  void radiusChanged();
  void colorChanged();

 private:
  QRectF area_;
  qreal radius_ = 8;
  QColor color_;
};

}  // namespace tessalo
