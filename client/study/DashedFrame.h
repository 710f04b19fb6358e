// The dashed rounded outline of the field-fix boxes: radius 10, 1 pt inside the edge, 4 on and 3
// off, in the hairline colour.
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class DashedFrame : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit DashedFrame(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  QColor color() const { return color_; }
  void setColor(const QColor& color);

 signals:
  void colorChanged();

 private:
  QColor color_;
};

}  // namespace tessalo
