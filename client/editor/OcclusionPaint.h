// How the boxes of a picture card are drawn over its picture: each box a rounded moss mask with
// its outline by state (selected solid, same card dashed) and its card number when the box is at
// least 22 by 18 points; the box being drawn; the selected box's corner handles. Shared by the
// canvas and its benchmark.
#pragma once

#include "pictures/OcclusionGesture.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace tessalo::OcclusionPaint {

enum class MaskState { plain, selected, sameCard, drawing };

struct Palette {
  QColor moss;
  QColor ink;
  QColor card;
  QColor onMoss;
  QFont number;
};

// The theme's colours and the number face.
Palette themed();

struct Mask {
  QRectF rect;  // in points, at least 1 by 1
  MaskState state = MaskState::plain;
  QString number;  // empty when none is shown
};

struct Scene {
  QList<Mask> masks;  // the boxes in list order, then the box being drawn
  QList<QPointF> handles;  // centres, in corner order
};

inline constexpr double numberMinWidth = 22;
inline constexpr double numberMinHeight = 18;
inline constexpr double handleDiameter = 14;

// What the canvas of `size` shows for the boxes, the box being drawn and whether handles show.
Scene layout(const OcclusionBoxes& boxes, const std::optional<Occlusion::Shape>& drawing, bool handlesShown,
             QSizeF size);

void paint(QPainter& painter, const Scene& scene, const Palette& palette);

}  // namespace tessalo::OcclusionPaint
