// The product mark: two cards, the front one with a line of text in the accent. Drawn on a grid
// of 24 units in the largest square that fits, centred; hidden from accessibility.
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class Mark : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit Mark(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  // The square the mark is drawn in, within `bounds`.
  static QRectF square(const QSizeF& bounds);
};

}  // namespace tessalo
