/*
 * Turns the boxes of a picture card into a Scene of masks and handles, then paints that scene.
 * layout maps each box's fractional shape onto the canvas size and picks its state from the
 * selection. It numbers the box by its card's place among the ordinals, then appends the box being
 * drawn and, when asked, the selected box's four corners. paint draws each mask as a moss rounded
 * rectangle with its outline and number, and the handles last, above every mask.
 */
#include "OcclusionPaint.h"

#include "kit/CardBox.h"
#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessalo::OcclusionPaint {

namespace {

// Corner radius of every mask; paintOutline reduces it by half the stroke width so the outline's
// curve stays concentric with the fill.
constexpr double maskRadius = 4;
// The number's font shrinks to fit its mask but never below this share of its size, so a very
// narrow mask may let the text overflow.
constexpr double numberShrinkFloor = 0.6;

// Shape coordinates are fractions of the canvas: x 0.25 on a 400-point-wide canvas starts at 100.
// Width and height are held to at least 1 point so a zero-size box still paints.
QRectF rectOf(const Occlusion::Shape& box, QSizeF size) {
  return {box.x * size.width(), box.y * size.height(), std::max(box.w * size.width(), 1.0),
          std::max(box.h * size.height(), 1.0)};
}

// Without a valid selection every box is plain; otherwise a box whose ord equals the selected
// box's ord is marked as the same card.
MaskState stateOf(qsizetype index, const OcclusionBoxes& boxes) {
  const auto selected = boxes.validSelection();
  if (!selected) return MaskState::plain;
  if (index == *selected) return MaskState::selected;
  return boxes.shapes[index].ord == boxes.shapes[*selected].ord ? MaskState::sameCard : MaskState::plain;
}

void paintNumber(QPainter& painter, const Mask& mask, const Palette& palette) {
  QFont font = palette.number;
  const QFontMetricsF metrics(font);
  // Leaves 2 points of margin on each side.
  const double room = mask.rect.width() - 4;
  const double wide = metrics.horizontalAdvance(mask.number);
  // Example: room 30 and wide 40 scale the font by 0.75; room 10 and wide 40 give 0.25, held at
  // 0.6. The wide > 0 test keeps zero off the divisor.
  if (wide > room && wide > 0) {
    font.setPointSizeF(font.pointSizeF() * std::max(numberShrinkFloor, room / wide));
  }
  painter.setFont(font);
  painter.setPen(palette.onMoss);
  painter.drawText(mask.rect, Qt::AlignCenter | Qt::TextSingleLine, mask.number);
}

void paintOutline(QPainter& painter, const Mask& mask, const Palette& palette) {
  if (mask.state != MaskState::selected && mask.state != MaskState::sameCard) return;
  const double width = mask.state == MaskState::selected ? 2.5 : 2;
  QPen pen(palette.ink, width);
  // Dash lengths are in units of the pen width, so dividing by it gives 5-point dashes and 3-point
  // gaps.
  if (mask.state == MaskState::sameCard) pen.setDashPattern({5 / width, 3 / width});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Inside the mask's edge: the stroke's centre line is half its width in.
  const QRectF inner = mask.rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
  painter.drawRoundedRect(inner, std::max(0.0, maskRadius - width / 2), std::max(0.0, maskRadius - width / 2));
}

}  // namespace

Palette themed() {
  const Theme& theme = *Theme::instance();
  // Reads the shared theme on each call, so the palette matches the theme at the time of the call.
  return {theme.moss(), theme.ink(), theme.card(), CardBox::onMoss(), theme.mono(13, QFont::DemiBold)};
}

Scene layout(const OcclusionBoxes& boxes, const std::optional<Occlusion::Shape>& drawing, bool handlesShown,
             QSizeF size) {
  Scene scene;
  const QList<qint64> ordinals = Occlusion::ordinals(boxes.shapes);
  scene.masks.reserve(boxes.shapes.size() + 1);
  for (qsizetype index = 0; index < boxes.shapes.size(); ++index) {
    const Occlusion::Shape& box = boxes.shapes[index];
    Mask mask{rectOf(box, size), stateOf(index, boxes), {}};
    // The size test uses the unclamped rectangle, so the thresholds apply to the box's real size.
    const QRectF exact(box.x * size.width(), box.y * size.height(), box.w * size.width(), box.h * size.height());
    if (exact.width() >= numberMinWidth && exact.height() >= numberMinHeight) {
      const qsizetype at = ordinals.indexOf(box.ord);
      // Example: ordinals {7, 3} and ord 3 give position 1 and the number "2"; an ord not in the
      // list shows "1".
      mask.number = QString::number(at < 0 ? 1 : at + 1);
    }
    scene.masks.append(mask);
  }
  // The box being drawn goes last, so paint draws it above every existing box, and it never gets a
  // number.
  if (drawing) scene.masks.append({rectOf(*drawing, size), MaskState::drawing, {}});
  const auto selected = boxes.validSelection();
  if (selected && handlesShown) {
    const Occlusion::Shape& box = boxes.shapes[*selected];
    const double left = box.x * size.width(), top = box.y * size.height();
    const double right = (box.x + box.w) * size.width(), bottom = (box.y + box.h) * size.height();
    // Handles use the exact edges, not the clamped rectangle, in the order top-left, top-right,
    // bottom-left, bottom-right.
    scene.handles = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  }
  return scene;
}

void paint(QPainter& painter, const Scene& scene, const Palette& palette) {
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Mask& mask : scene.masks) {
    // Pen and brush are reset for each mask because paintOutline and paintNumber leave theirs set.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.moss);
    painter.drawRoundedRect(mask.rect, maskRadius, maskRadius);
    paintOutline(painter, mask, palette);
    if (!mask.number.isEmpty()) paintNumber(painter, mask, palette);
  }
  const double half = handleDiameter / 2;
  painter.setPen(QPen(palette.ink, 2));
  painter.setBrush(palette.card);
  // Each handle is inset 1 point on every side, so the outer edge of its 2-point border meets the
  // circle of handleDiameter.
  for (const QPointF& centre : scene.handles) {
    // The border lies inside the circle's edge.
    painter.drawEllipse(QRectF(centre.x() - half + 1, centre.y() - half + 1, handleDiameter - 2, handleDiameter - 2));
  }
}

}  // namespace tessalo::OcclusionPaint
