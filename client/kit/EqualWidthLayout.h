// Items that give their children one common width: EqualWidthRow (side by side), EqualWidthColumn
// (one above the other) and ButtonRow (a row while it fits the width it is given, else a column 8
// apart). Children are measured at their implicit sizes on every pass; hidden children and
// repeaters take no cell.
#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class EqualWidthLayout : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(bool stretch READ stretch WRITE setStretch NOTIFY stretchChanged)
  // Whether the children currently stand in a row.
  Q_PROPERTY(bool inRow READ inRow NOTIFY inRowChanged)

 public:
  enum class Form { Row, Column, RowWhenItFits };

  qreal spacing() const { return m_spacing; }
  void setSpacing(qreal spacing);
  bool stretch() const { return m_stretch; }
  void setStretch(bool stretch);
  bool inRow() const { return m_inRow; }

 signals:
  void spacingChanged();
  void stretchChanged();
  void inRowChanged();

 protected:
  EqualWidthLayout(Form form, QQuickItem* parent);
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void updatePolish() override;

 private:
  QList<QQuickItem*> laidOut() const;
  void watch(QQuickItem* child);

  Form m_form;
  qreal m_spacing = 0;
  bool m_stretch = false;
  bool m_inRow = true;
};

class EqualWidthRow : public EqualWidthLayout {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit EqualWidthRow(QQuickItem* parent = nullptr) : EqualWidthLayout(Form::Row, parent) {}
};

class EqualWidthColumn : public EqualWidthLayout {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit EqualWidthColumn(QQuickItem* parent = nullptr)
      : EqualWidthLayout(Form::Column, parent) {}
};

class ButtonRow : public EqualWidthLayout {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit ButtonRow(QQuickItem* parent = nullptr)
      : EqualWidthLayout(Form::RowWhenItFits, parent) {}
};

}  // namespace tessalo
