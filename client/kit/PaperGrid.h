// The grid-paper background: paper, with lines every 24 pixels in the grid colour of the
// current appearance (transparent today, so it shows as plain paper).
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tessalo {

class PaperGrid : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit PaperGrid(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  // Line offsets 0, 24, 48, … up to and including `extent`; none for a negative extent.
  static std::vector<qreal> lineOffsets(qreal extent);
};

}  // namespace tessalo
