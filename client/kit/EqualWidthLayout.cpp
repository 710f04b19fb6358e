/*
 * Lays out its children as one QQuickItem base for the row, column and fit-or-column forms. All
 * placement happens in updatePolish. polish() schedules that pass for any change that matters: a
 * child added or removed, a resize of the layout, new spacing or stretch, or a child's implicit
 * size or visibility through watch. Each pass collects the children that take a cell and chooses
 * the form. It then sets the layout's implicit size and places each child in the cell EqualWidth
 * computes for it.
 */
#include "kit/EqualWidthLayout.h"

#include "kit/EqualWidth.h"

#include <limits>
#include <vector>

namespace tessalo {

EqualWidthLayout::EqualWidthLayout(Form form, QQuickItem* parent)
    : QQuickItem(parent), m_form(form), m_inRow(form != Form::Column) {
  // The layout only positions children and draws nothing of its own.
  setFlag(ItemHasContents, false);
}

void EqualWidthLayout::setSpacing(qreal spacing) {
  if (qFuzzyCompare(m_spacing, spacing)) return;
  m_spacing = spacing;
  emit spacingChanged();
  polish();
}

void EqualWidthLayout::setStretch(bool stretch) {
  if (m_stretch == stretch) return;
  m_stretch = stretch;
  emit stretchChanged();
  polish();
}

void EqualWidthLayout::componentComplete() {
  QQuickItem::componentComplete();
  // watch connects with Qt::UniqueConnection, so a child also reported through itemChange is
  // connected once.
  for (QQuickItem* child : childItems()) watch(child);
  // Measured at once, so that a parent reading the implicit size right after creation sees it.
  updatePolish();
}

void EqualWidthLayout::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemChildAddedChange) watch(value.item);
  // Removal also repolishes, so the remaining children share the freed width.
  if (change == ItemChildAddedChange || change == ItemChildRemovedChange) polish();
  QQuickItem::itemChange(change, value);
}

void EqualWidthLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Only a change of size moves cells; a move of the layout itself needs no pass.
  if (newGeometry.size() != oldGeometry.size()) polish();
}

void EqualWidthLayout::watch(QQuickItem* child) {
  for (auto signal : {&QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged,
                      &QQuickItem::visibleChanged}) {
    connect(child, signal, this, &QQuickItem::polish, Qt::UniqueConnection);
  }
}

QList<QQuickItem*> EqualWidthLayout::laidOut() const {
  QList<QQuickItem*> children;
  for (QQuickItem* child : childItems()) {
    // A Repeater is an item child but its delegates are separate children, so it takes no cell.
    if (child->inherits("QQuickRepeater")) continue;
    // A child's layer is drawn by a stand-in item beside it, which takes no cell of its own.
    if (child->inherits("QQuickShaderEffectSource") && child->property("sourceItem").value<QQuickItem*>() &&
        child->property("sourceItem").value<QQuickItem*>()->parentItem() == this) {
      continue;
    }
    // While the layout itself is hidden every child reports invisible, so children are kept then
    // and the implicit size does not collapse to zero.
    if (!child->isVisible() && isVisible()) continue;
    children << child;
  }
  return children;
}

void EqualWidthLayout::updatePolish() {
  const QList<QQuickItem*> children = laidOut();
  std::vector<QSizeF> ideal;
  for (QQuickItem* child : children) ideal.emplace_back(child->implicitWidth(), child->implicitHeight());

  // Unless a width was given, the layout takes its ideal width.
  const qreal offered = widthValid() ? width() : std::numeric_limits<qreal>::infinity();
  const bool row = m_form == Form::Row ||
                   (m_form == Form::RowWhenItFits && EqualWidth::rowFits(ideal, m_spacing, offered));
  // The fit-or-column form uses columnSpacing once it falls back to a column, whatever spacing was
  // set for its row.
  const qreal spacing = row || m_form == Form::Column ? m_spacing : EqualWidth::columnSpacing;
  // The implicit size is always the ideal size; stretch only widens the cells through the bounds
  // below.
  const QSizeF size = row ? EqualWidth::rowSize(ideal, spacing, false, std::nullopt)
                          : EqualWidth::columnSize(ideal, spacing, false, std::nullopt);
  setImplicitSize(size.width(), size.height());
  if (m_inRow != row) {
    m_inRow = row;
    emit inRowChanged();
  }

  // Without stretch the cells keep their ideal width even when the layout is given more.
  const qreal bounds = widthValid() ? (m_stretch ? width() : std::min(width(), size.width()))
                                    : size.width();
  const std::vector<QRectF> cells = row ? EqualWidth::rowCells(ideal, spacing, bounds)
                                        : EqualWidth::columnCells(ideal, spacing, bounds);
  for (qsizetype index = 0; index < children.size(); ++index) {
    QQuickItem* child = children[index];
    // Both cell functions return one cell per entry of ideal, in order, so the indices match.
    const QRectF& cell = cells[std::size_t(index)];
    child->setPosition(cell.topLeft());
    child->setSize(cell.size());
  }
}

}  // namespace tessalo
