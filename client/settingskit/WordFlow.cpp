/*
 * Lays out a QML item's visible children like words in a paragraph. `lines` breaks a list of sizes
 * greedily and `measure` sums a list of lines into a size; both are static, so the layout can be
 * computed without items. `updatePolish` runs them twice: once at infinite width for
 * `implicitWidth`, and once at the real width to position the children and set `implicitHeight`.
 * Changes to spacing, width, children, or a child's size or visibility call `polish()`, which
 * schedules the next `updatePolish`.
 */
#include "WordFlow.h"

#include <algorithm>
#include <limits>

namespace tessalo {

QList<WordFlow::Line> WordFlow::lines(const QList<QSizeF>& sizes, qreal width, qreal spacing) {
  QList<Line> result(1);
  qreal running = 0;
  for (qsizetype i = 0; i < sizes.size(); ++i) {
    const QSizeF size = sizes[i];
    qreal gap = 0;
    if (running > 0) {
      // A break is only considered once the line holds something, so the first piece of each line
      // is placed even when it is wider than `width`. Example: width 100, spacing 10, widths 40,
      // 40, 30 give 40, then 40 + 10 + 40 = 90 fits, then 90 + 10 + 30 = 130 breaks.
      if (width < running + spacing + size.width()) {
        result.append(Line());
        running = 0;
      } else {
        gap = spacing;
      }
    }
    result.last().append({i, size});
    running += size.width() + gap;
  }
  return result;
}

QSizeF WordFlow::measure(const QList<Line>& lines, qreal spacing, qreal lineSpacing) {
  qreal width = 0;
  qreal height = 0;
  for (const Line& line : lines) {
    qreal lineWidth = 0;
    qreal lineHeight = 0;
    for (const Placed& placed : line) {
      lineWidth += placed.size.width();
      lineHeight = std::max(lineHeight, placed.size.height());
    }
    // Gaps are counted between pieces only, so a line of n pieces has n − 1 of them.
    if (!line.isEmpty()) lineWidth += spacing * qreal(line.size() - 1);
    width = std::max(width, lineWidth);
    height += lineHeight;
  }
  // The initial empty line from `lines` adds zero height and no line spacing.
  if (!lines.isEmpty()) height += lineSpacing * qreal(lines.size() - 1);
  return {width, height};
}

WordFlow::WordFlow(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, false); }

void WordFlow::setSpacing(qreal spacing) {
  if (qFuzzyCompare(spacing_, spacing)) return;
  spacing_ = spacing;
  polish();
  emit spacingChanged();
}

void WordFlow::setLineSpacing(qreal lineSpacing) {
  if (qFuzzyCompare(lineSpacing_, lineSpacing)) return;
  lineSpacing_ = lineSpacing;
  polish();
  emit lineSpacingChanged();
}

QList<QQuickItem*> WordFlow::pieces() const {
  QList<QQuickItem*> result;
  for (QQuickItem* child : childItems()) {
    // A Repeater parents its delegates here and takes no place itself.
    if (child->isVisible() && !child->inherits("QQuickRepeater")) result.append(child);
  }
  return result;
}

void WordFlow::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange) {
    QQuickItem* child = data.item;
    // Each added child's implicit size and visibility feed the layout, so a change in any of them
    // schedules a new pass.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    // Removes every connection from the departing child to this flow, so it no longer triggers
    // layout.
    disconnect(data.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, data);
}

void WordFlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Only width triggers a relayout; height is an output of the layout, and reacting to it would
  // make a loop.
  if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width())) polish();
}

void WordFlow::componentComplete() {
  QQuickItem::componentComplete();
  polish();
}

void WordFlow::updatePolish() {
  const QList<QQuickItem*> items = pieces();
  QList<QSizeF> sizes;
  sizes.reserve(items.size());
  for (QQuickItem* item : items) sizes.append({item->implicitWidth(), item->implicitHeight()});

  // At infinite width every piece fits on one line, so the implicit width does not depend on the
  // width the flow is given.
  const QSizeF oneLine = measure(lines(sizes, std::numeric_limits<qreal>::infinity(), spacing_), spacing_, lineSpacing_);
  setImplicitWidth(oneLine.width());

  const QList<Line> broken = lines(sizes, width(), spacing_);
  qreal top = 0;
  for (const Line& line : broken) {
    qreal lineHeight = 0;
    for (const Placed& placed : line) lineHeight = std::max(lineHeight, placed.size.height());
    qreal left = 0;
    for (const Placed& placed : line) {
      QQuickItem* item = items[placed.index];
      // Each piece is centred vertically in its line, which is as tall as its tallest piece.
      item->setPosition({left, top + (lineHeight - placed.size.height()) / 2});
      item->setSize(placed.size);
      left += placed.size.width() + spacing_;
    }
    top += lineHeight + lineSpacing_;
  }
  setImplicitHeight(measure(broken, spacing_, lineSpacing_).height());
  lineCount_ = int(broken.size());
  emit laidOut();
}

}  // namespace tessalo
