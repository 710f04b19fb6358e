/*
 * Turns a press, moves and a release on the picture into one editing stroke. The stroke either
 * resizes the selected box by a corner, moves the box under the press, or draws a new box. press
 * chooses the stroke and records the shapes as they were. moveTo edits boxes.shapes live, or the
 * preview while drawing. release returns the earlier shapes when the stroke may have changed them,
 * then resets. press must come before moveTo and release.
 */
#include "pictures/OcclusionGesture.h"

#include <algorithm>

namespace tessalo {

using Occlusion::Shape;

namespace {

// A drag of exactly the smallest side is kept, though the difference of two fractions may come
// out a hair below it.
bool bigEnough(double side) { return side >= Occlusion::minDragSide - 1e-9; }

}  // namespace

void OcclusionGesture::press(QPointF point, QSizeF size, OcclusionBoxes& boxes,
                             const std::function<qint64()>& ordinalForNewBox) {
  drawing_.reset();
  startPoint_ = point;
  size_ = size;
  const QPointF start = Occlusion::fraction(point, size);
  if (const auto selected = boxes.validSelection()) {
    // The handle reach, given in view pixels, becomes a fraction of the picture. The max with 1
    // avoids dividing by zero.
    const QSizeF reach(handleReach / std::max(size.width(), 1.0), handleReach / std::max(size.height(), 1.0));
    const Shape& box = boxes.shapes[*selected];
    // The selected box's corners are checked before hit testing, so grabbing a corner that
    // overlaps another box still resizes.
    if (const auto handle = Occlusion::handle(start, box, reach)) {
      stroke_ = Resize{*selected, *handle, box, boxes.shapes};
      moveTo(point, boxes);
      return;
    }
  }
  if (const auto hit = Occlusion::hit(start, boxes.shapes)) {
    boxes.selection = *hit;
    stroke_ = Move{*hit, boxes.shapes[*hit], boxes.shapes};
    moveTo(point, boxes);
    return;
  }
  // An ordinal is asked for only when a new box is being drawn.
  const qint64 ord = ordinalForNewBox();
  boxes.selection.reset();
  stroke_ = Draw{start, ord};
  moveTo(point, boxes);
}

void OcclusionGesture::moveTo(QPointF point, OcclusionBoxes& boxes) {
  const QPointF at = Occlusion::fraction(point, size_);
  const auto valid = [&boxes](qsizetype index) { return index >= 0 && index < boxes.shapes.size(); };
  if (const auto* draw = std::get_if<Draw>(&stroke_)) {
    drawing_ = Occlusion::box(draw->start, at, draw->ord);
  } else if (const auto* move = std::get_if<Move>(&stroke_)) {
    if (!valid(move->index) || !(size_.width() > 0) || !(size_.height() > 0)) return;
    // The offset runs from the press point to the current point and is applied to the original
    // box, so small steps do not add up errors.
    const QPointF offset = point - startPoint_;
    boxes.shapes[move->index] =
        Occlusion::moved(move->original, QSizeF(offset.x() / size_.width(), offset.y() / size_.height()));
  } else if (const auto* resize = std::get_if<Resize>(&stroke_)) {
    // The index is checked again because the box list may change between calls.
    if (valid(resize->index)) boxes.shapes[resize->index] = Occlusion::resized(resize->original, resize->handle, at);
  }
}

std::optional<QList<Shape>> OcclusionGesture::release(OcclusionBoxes& boxes) {
  std::optional<QList<Shape>> before;
  if (const auto* move = std::get_if<Move>(&stroke_)) {
    // A move or resize returns its earlier shapes even when the pointer never left the press
    // point.
    before = move->before;
  } else if (const auto* resize = std::get_if<Resize>(&stroke_)) {
    before = resize->before;
  } else if (std::holds_alternative<Draw>(stroke_) && drawing_ && bigEnough(drawing_->w) &&
             bigEnough(drawing_->h)) {
    before = boxes.shapes;
    boxes.shapes.append(Occlusion::fitted(*drawing_));
    // The new box becomes the selection.
    boxes.selection = boxes.shapes.size() - 1;
  }
  drawing_.reset();
  stroke_ = std::monostate{};
  return before;
}

}  // namespace tessalo
