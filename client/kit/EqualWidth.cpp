/*
 * Computes the equal-width geometry from the children's ideal sizes. The size functions give the
 * layout's ideal size; the cell functions then split a bounds width into one rectangle per child,
 * in the children's order.
 */
#include "kit/EqualWidth.h"

#include <algorithm>
#include <cmath>

namespace tessalo::EqualWidth {

namespace {

qreal widest(std::span<const QSizeF> children) {
  qreal width = 0;
  for (const QSizeF& child : children) width = std::max(width, child.width());
  return width;
}

qreal tallest(std::span<const QSizeF> children) {
  qreal height = 0;
  for (const QSizeF& child : children) height = std::max(height, child.height());
  return height;
}

qreal gaps(std::span<const QSizeF> children, qreal spacing) {
  // n children have n-1 gaps; with none, the result is 0 and size()-1 is never computed.
  return children.empty() ? 0 : spacing * qreal(children.size() - 1);
}

bool offersMore(std::optional<qreal> offered, qreal than, bool orEqual) {
  // A missing or infinite offer never counts as more, so an unsized layout keeps its ideal width.
  if (!offered || !std::isfinite(*offered)) return false;
  return orEqual ? *offered >= than : *offered > than;
}

}  // namespace

QSizeF rowSize(std::span<const QSizeF> children, qreal spacing, bool stretch,
               std::optional<qreal> offeredWidth) {
  if (children.empty()) return {0, 0};
  // For example, three children whose widest is 60, spaced 8, give 3*60 + 2*8 = 196.
  qreal width = qreal(children.size()) * widest(children) + gaps(children, spacing);
  if (stretch && offersMore(offeredWidth, width, false)) width = *offeredWidth;
  return {width, tallest(children)};
}

std::vector<QRectF> rowCells(std::span<const QSizeF> children, qreal spacing, qreal boundsWidth) {
  std::vector<QRectF> cells;
  if (children.empty()) return cells;
  const qreal height = tallest(children);
  // For example, bounds 200, three children and spacing 8 give (200-16)/3 ≈ 61.33 each. Bounds
  // narrower than the gaps give 0, not a negative width.
  const qreal cell = std::max<qreal>(0, (boundsWidth - gaps(children, spacing)) / qreal(children.size()));
  qreal x = 0;
  for (std::size_t index = 0; index < children.size(); ++index) {
    cells.emplace_back(x, 0, cell, height);
    x += cell + spacing;
  }
  return cells;
}

QSizeF columnSize(std::span<const QSizeF> children, qreal spacing, bool stretch,
                  std::optional<qreal> offeredWidth) {
  if (children.empty()) return {0, 0};
  qreal width = widest(children);
  if (stretch && offersMore(offeredWidth, width, true)) width = *offeredWidth;
  qreal height = gaps(children, spacing);
  for (const QSizeF& child : children) height += child.height();
  return {width, height};
}

std::vector<QRectF> columnCells(std::span<const QSizeF> children, qreal spacing,
                                qreal boundsWidth) {
  std::vector<QRectF> cells;
  qreal y = 0;
  for (const QSizeF& child : children) {
    // Every cell takes the full bounds width but its own child's height, clamped at 0.
    cells.emplace_back(0, y, std::max<qreal>(0, boundsWidth), std::max<qreal>(0, child.height()));
    y += child.height() + spacing;
  }
  return cells;
}

bool rowFits(std::span<const QSizeF> children, qreal spacing, qreal offeredWidth) {
  // With an infinite offer this is always true.
  return rowSize(children, spacing, false, std::nullopt).width() <= offeredWidth;
}

}  // namespace tessalo::EqualWidth
