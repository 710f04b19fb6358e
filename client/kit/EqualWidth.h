// The geometry of the equal-width layouts: every child gets the width of the widest. Sizes are
// the children's ideal sizes; cells never get a negative width or height.
#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>
#include <vector>

namespace tessalo::EqualWidth {

// Side by side. The ideal width is n times the widest plus the spacings; with `stretch`, a finite
// offered width larger than that is taken instead. The height is the tallest child's.
QSizeF rowSize(std::span<const QSizeF> children, qreal spacing, bool stretch,
               std::optional<qreal> offeredWidth);
// Cells left to right in `boundsWidth`, each at the top, as tall as the tallest child.
std::vector<QRectF> rowCells(std::span<const QSizeF> children, qreal spacing, qreal boundsWidth);

// One above the other. The width is the widest child's, or with `stretch` a finite offered width
// at least that wide; the height is the children's heights plus the spacings.
QSizeF columnSize(std::span<const QSizeF> children, qreal spacing, bool stretch,
                  std::optional<qreal> offeredWidth);
// Cells top to bottom, each as wide as `boundsWidth` and as high as its child.
std::vector<QRectF> columnCells(std::span<const QSizeF> children, qreal spacing,
                                qreal boundsWidth);

// Whether the row form of a button row fits in `offeredWidth`; otherwise the buttons stand in a
// column, `columnSpacing` apart.
bool rowFits(std::span<const QSizeF> children, qreal spacing, qreal offeredWidth);
inline constexpr qreal columnSpacing = 8;

}  // namespace tessalo::EqualWidth
