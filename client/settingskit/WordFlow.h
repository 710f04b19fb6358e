// A paragraph of drawn pieces that wraps like text: its child items, each at its implicit size,
// flow left to right and break onto a new line where the next one would pass the width. A piece
// wider than the width sits alone on its line at full width. `implicitWidth` is the one-line
// width and never depends on the width given, so binding one to the other makes no loop.
#pragma once

#include <QList>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class WordFlow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
  Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)

 public:
  struct Placed {
    qsizetype index;
    QSizeF size;
    bool operator==(const Placed&) const = default;
  };
  using Line = QList<Placed>;

  // Greedy breaking in one pass; one empty line when there is nothing to place.
  static QList<Line> lines(const QList<QSizeF>& sizes, qreal width, qreal spacing);
  // Widest line and summed heights, lines `lineSpacing` apart.
  static QSizeF measure(const QList<Line>& lines, qreal spacing, qreal lineSpacing);

  explicit WordFlow(QQuickItem* parent = nullptr);

  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);
  qreal lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(qreal lineSpacing);
  int lineCount() const { return lineCount_; }

 signals:
  void spacingChanged();
  void lineSpacingChanged();
  void laidOut();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void updatePolish() override;
  void componentComplete() override;

 private:
  QList<QQuickItem*> pieces() const;

  qreal spacing_ = 0;
  qreal lineSpacing_ = 0;
  int lineCount_ = 0;
};

}  // namespace tessalo
