// One pointer gesture on the picture-box canvas: a press on the selected box's corner resizes it,
// a press on a box moves the topmost one there, a press on empty picture draws a new box. Points
// are in the canvas's own coordinates with its size; the boxes and the selection belong to the
// caller and change live. A gesture ends in at most one commit: the boxes as they were before it.
#pragma once

#include "pictures/Occlusion.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <variant>

namespace tessalo {

// The boxes of a picture and the index of the selected one, as the gesture reads and writes them.
struct OcclusionBoxes {
  QList<Occlusion::Shape> shapes;
  std::optional<qsizetype> selection;

  // The selection when it names a box; an index left over from outside changes is none.
  std::optional<qsizetype> validSelection() const {
    return selection && *selection >= 0 && *selection < shapes.size() ? selection : std::nullopt;
  }
};

class OcclusionGesture {
 public:
  // Presses within this many points of a selected box's corner grab it.
  static constexpr double handleReach = 22;

  // Starts a gesture at `point`. `ordinalForNewBox` is asked only when a drawing starts, while the
  // selection still holds its value from before the press.
  void press(QPointF point, QSizeF size, OcclusionBoxes& boxes, const std::function<qint64()>& ordinalForNewBox);
  void moveTo(QPointF point, OcclusionBoxes& boxes);
  // Ends the gesture; the boxes before it when it is to be committed (a move, a resize, or a
  // drawing of at least the smallest drag in both directions, which is then added and selected).
  std::optional<QList<Occlusion::Shape>> release(OcclusionBoxes& boxes);

  bool active() const { return !std::holds_alternative<std::monostate>(stroke_); }
  bool moving() const { return std::holds_alternative<Move>(stroke_); }
  const std::optional<Occlusion::Shape>& drawing() const { return drawing_; }
  // Handles show between gestures and while one resizes, never while a box is drawn or moved.
  bool handlesShown() const { return !active() || std::holds_alternative<Resize>(stroke_); }

 private:
  struct Draw {
    QPointF start;
    qint64 ord;
  };
  struct Move {
    qsizetype index;
    Occlusion::Shape original;
    QList<Occlusion::Shape> before;
  };
  struct Resize {
    qsizetype index;
    Occlusion::Handle handle;
    Occlusion::Shape original;
    QList<Occlusion::Shape> before;
  };

  std::variant<std::monostate, Draw, Move, Resize> stroke_;
  std::optional<Occlusion::Shape> drawing_;
  QPointF startPoint_;
  QSizeF size_;
};

}  // namespace tessalo
