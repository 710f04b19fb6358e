// The outline of one review-log row: a day's rows read as one card, so only the first row draws
// the top edge with its rounded corners, only the last the bottom edge, and every row its sides;
// the strokes of neighbouring rows never double. The row's fill is the same outline, closed.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class RowEdges : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool first READ first WRITE setFirst NOTIFY changed)
  Q_PROPERTY(bool last READ last WRITE setLast NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
  Q_PROPERTY(QColor stroke READ stroke WRITE setStroke NOTIFY changed)

 public:
  explicit RowEdges(QQuickItem* parent = nullptr);

  // The outline in `rect`. Open, it is the stroke: the sides, and the top and bottom edges only
  // for the first and last row. Closed, it is the fill: the same shape with straight ends.
  static QPainterPath path(const QRectF& rect, bool first, bool last, qreal radius, bool closed = false);

  void paint(QPainter* painter) override;

  bool first() const { return first_; }
  void setFirst(bool first);
  bool last() const { return last_; }
  void setLast(bool last);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  QColor fill() const { return fill_; }
  void setFill(const QColor& color);
  QColor stroke() const { return stroke_; }
  void setStroke(const QColor& color);

 signals:
  void changed();

 private:
  template <class T>
  void assign(T& field, const T& value);

  bool first_ = false;
  bool last_ = false;
  qreal radius_ = 10;
  QColor fill_;
  QColor stroke_;
};

}  // namespace tessalo
