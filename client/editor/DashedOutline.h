// A dashed rounded outline drawn inside the item's edge: where a dragged picture may be dropped.
// Takes no pointer input.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class DashedOutline : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color MEMBER color_ NOTIFY changed)
  Q_PROPERTY(qreal radius MEMBER radius_ NOTIFY changed)

 public:
  explicit DashedOutline(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QColor color_;
  qreal radius_ = 8;
};

}  // namespace tessalo
