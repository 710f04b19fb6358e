/*
 * Fills the item with the paper colour and strokes one path of vertical and horizontal lines at
 * 24-pixel steps. The grid colour follows the theme's dark flag, and the item repaints on every
 * theme change.
 */
#include "kit/PaperGrid.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tessalo {

PaperGrid::PaperGrid(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(Theme::instance(), &Theme::changed, this, [this] { update(); });
  // Mouse presses pass through to the items beneath.
  setAcceptedMouseButtons(Qt::NoButton);
}

std::vector<qreal> PaperGrid::lineOffsets(qreal extent) {
  std::vector<qreal> offsets;
  // Extent 50 gives 0, 24 and 48; extent 48 also ends at 48.
  for (qreal at = 0; at <= extent; at += 24) offsets.push_back(at);
  return offsets;
}

void PaperGrid::paint(QPainter* painter) {
  const Theme* theme = Theme::instance();
  painter->fillRect(QRectF(QPointF(0, 0), size()), theme->paper());
  QPainterPath lines;
  for (qreal x : lineOffsets(width())) {
    lines.moveTo(x, 0);
    lines.lineTo(x, height());
  }
  for (qreal y : lineOffsets(height())) {
    lines.moveTo(0, y);
    lines.lineTo(width(), y);
  }
  painter->strokePath(lines, QPen(theme->dark() ? theme->gridDark() : theme->grid(), 1));
}

}  // namespace tessalo
