// The boxes of a picture card drawn over its picture: each box a rounded rectangle placed by
// fractions of the drawn frame, so the boxes move and scale with the picture.
#pragma once

#include "records/ServerRecords.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessalo {

class MaskShape : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // Each box a rect of fractions (x, y, width, height) of the frame.
  Q_PROPERTY(QVariantList fractions READ fractions WRITE setFractions NOTIFY fractionsChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  static constexpr double cornerRadius = 4;

  explicit MaskShape(QQuickItem* parent = nullptr);

  QVariantList fractions() const;
  void setFractions(const QVariantList& fractions);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void paint(QPainter* painter) override;

  // The rectangles of the boxes in a frame; a value that is not finite counts as 0.
  static QList<QRectF> rects(const QList<QRectF>& fractions, const QRectF& frame);
  // All boxes as one path that fills wherever any box lies, where two overlap too.
  static QPainterPath path(const QList<QRectF>& fractions, const QRectF& frame);
  // Width over height of a picture card laid out at 1 / ratio; 4/3 when the ratio is absent,
  // not above 0 or not finite.
  static double aspect(std::optional<double> ratio);
  // The card's boxes split into those it asks for (its ordinal) and the others, in stored order.
  static QList<QRectF> boxes(const wire::Card& card, bool asked);

 signals:
  void fractionsChanged();
  void colorChanged();

 private:
  QList<QRectF> fractions_;
  QColor color_;
};

}  // namespace tessalo
