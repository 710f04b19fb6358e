/*
 * Drives OcclusionGesture through press, moveTo and release on a 500x400 canvas. Each test checks
 * the boxes left behind, the selection, and whether release reports a change to commit. drag()
 * replays one gesture in five equal steps and counts how often the editor is asked for a new
 * ordinal. The table rows give each expected end state in picture fractions. The same
 * OcclusionBoxes is handed to every call from press to release, because the gesture edits it in
 * place. A last test covers UndoStack's record, undo and redo.
 */
#include "foundation/UndoStack.h"
#include "pictures/OcclusionGesture.h"

#include <gtest/gtest.h>

namespace tessalo {
namespace {

using Shape = Occlusion::Shape;

// Not square, so equal fractions across and down are different point distances, as the
// corner-reach row needs.
const QSizeF canvas(500, 400);

QPointF at(double x, double y) { return {x * canvas.width(), y * canvas.height()}; }

struct Outcome {
  OcclusionBoxes boxes;
  int commits = 0;
  int ordinalAsks = 0;
};

// One gesture from `from` through `to` (fractions of the canvas), with the editor's answers.
Outcome drag(OcclusionBoxes boxes, QPointF from, QPointF to, qint64 newOrdinal = 7) {
  Outcome outcome;
  OcclusionGesture gesture;
  // Answers the editor's request for a new box's ordinal, counting each ask; the default of 7 is
  // why drawn boxes in the rows carry ordinal 7.
  gesture.press(at(from.x(), from.y()), canvas, boxes, [&] {
    ++outcome.ordinalAsks;
    return newOrdinal;
  });
  // The last step lands exactly on `to`, so the end point is not subject to rounding from the
  // steps.
  for (int step = 1; step <= 5; ++step) {
    const QPointF p = from + (to - from) * step / 5.0;
    gesture.moveTo(at(p.x(), p.y()), boxes);
  }
  // release returns true only when the boxes changed; the rows' commits column counts that.
  if (gesture.release(boxes)) ++outcome.commits;
  EXPECT_FALSE(gesture.active());
  outcome.boxes = boxes;
  return outcome;
}

bool near(const Shape& a, const Shape& b) {
  // Compared with a tolerance because values pass from fractions to points and back.
  const auto close = [](double x, double y) { return std::abs(x - y) < 1e-9; };
  return a.ord == b.ord && close(a.x, b.x) && close(a.y, b.y) && close(a.w, b.w) && close(a.h, b.h);
}

struct GestureRow {
  const char* name;
  OcclusionBoxes start;
  QPointF from;
  QPointF to;
  QList<Shape> boxes;
  std::optional<qsizetype> selection;
  int commits;
};

class OcclusionGestureTest : public ::testing::TestWithParam<GestureRow> {};

const Shape left{1, 0.1, 0.1, 0.2, 0.2};
const Shape right{2, 0.6, 0.6, 0.2, 0.2};
const Shape overlapping{3, 0.2, 0.2, 0.2, 0.2};

TEST_P(OcclusionGestureTest, EndsAsTheRowSays) {
  const GestureRow& row = GetParam();
  const Outcome outcome = drag(row.start, row.from, row.to);
  ASSERT_EQ(outcome.boxes.shapes.size(), row.boxes.size());
  for (qsizetype i = 0; i < row.boxes.size(); ++i) {
    EXPECT_TRUE(near(outcome.boxes.shapes[i], row.boxes[i]))
        << i << ": " << outcome.boxes.shapes[i].x << ' ' << outcome.boxes.shapes[i].y << ' '
        << outcome.boxes.shapes[i].w << ' ' << outcome.boxes.shapes[i].h;
  }
  EXPECT_EQ(outcome.boxes.selection, row.selection);
  EXPECT_EQ(outcome.commits, row.commits);
}

// DrawBackwardsSpansBothPoints: pressing at (0.6,0.6) and ending at (0.2,0.3) gives x 0.2, y 0.3,
// w 0.4, h 0.3 whatever the direction. DrawBelowOnePercentIsDropped: 0.009 across is under the
// 0.01 minimum, so nothing is kept although 0.1 down would suffice. MovePastTheEdge: left moves by
// -0.7 across but stops at x 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, OcclusionGestureTest,
    ::testing::Values(
        GestureRow{"DrawBackwardsSpansBothPoints", {}, {0.6, 0.6}, {0.2, 0.3}, {{7, 0.2, 0.3, 0.4, 0.3}}, 0, 1},
        GestureRow{"PressWithoutMovingDrawsNothingAndClearsTheSelection", {{left}, 0}, {0.5, 0.5}, {0.5, 0.5}, {left}, std::nullopt, 0},
        GestureRow{"DrawBelowOnePercentIsDropped", {}, {0.5, 0.5}, {0.509, 0.6}, {}, std::nullopt, 0},
        GestureRow{"DrawOfExactlyOnePercentIsKept", {}, {0.2, 0.2}, {0.21, 0.21}, {{7, 0.2, 0.2, 0.01, 0.01}}, 0, 1},
        GestureRow{"DrawPastTheEdgeStopsAtIt", {}, {0.8, 0.8}, {1.4, 1.3}, {{7, 0.8, 0.8, 0.2, 0.2}}, 0, 1},
        GestureRow{"MovePastTheEdgeStopsFlushAndKeepsItsSize", {{left}, std::nullopt}, {0.2, 0.2}, {-0.5, 0.25}, {{1, 0, 0.15, 0.2, 0.2}}, 0, 1},
        GestureRow{"PressInAnOverlapTakesTheLaterBox", {{left, overlapping}, std::nullopt}, {0.25, 0.25}, {0.25, 0.25}, {left, overlapping}, 1, 1},
        // 22 points of 500 is 0.044 across, of 400 is 0.055 down: outside the box, over another.
        GestureRow{"PressNearTheSelectedCornerResizesEvenOverAnotherBox", {{right, {4, 0.75, 0.75, 0.2, 0.2}}, 0}, {0.83, 0.84}, {0.9, 0.9}, {{2, 0.6, 0.6, 0.3, 0.3}, {4, 0.75, 0.75, 0.2, 0.2}}, 0, 1},
        GestureRow{"PressNearAnUnselectedCornerDrawsInstead", {{left}, std::nullopt}, {0.33, 0.33}, {0.5, 0.5}, {left, {7, 0.33, 0.33, 0.17, 0.17}}, 1, 1},
        GestureRow{"ResizePastTheFixedCornerFlipsTheBox", {{right}, 0}, {0.8, 0.8}, {0.5, 0.7}, {{2, 0.5, 0.6, 0.1, 0.1}}, 0, 1},
        GestureRow{"ResizeOntoTheFixedCornerLeavesTheSmallestBox", {{right}, 0}, {0.8, 0.8}, {0.6, 0.6}, {{2, 0.6, 0.6, 0.01, 0.01}}, 0, 1}),
    [](const ::testing::TestParamInfo<GestureRow>& info) { return std::string(info.param.name); });

// The ordinal is asked during press, before the old selection is cleared, so the editor can still
// read it. A press inside an existing box moves it and never asks.
TEST(OcclusionGestureEditor, OrdinalIsAskedOnlyForADrawingWhileTheOldSelectionHolds) {
  OcclusionBoxes boxes{{left}, 0};
  OcclusionGesture gesture;
  std::optional<qsizetype> seen;
  // 0.7 lies outside left (0.1..0.3), so this press starts a drawing.
  gesture.press(at(0.7, 0.7), canvas, boxes, [&] {
    seen = boxes.selection;
    return qint64{1};
  });
  EXPECT_EQ(seen, 0);
  EXPECT_FALSE(boxes.selection);
  EXPECT_EQ(drag({{left}, std::nullopt}, {0.2, 0.2}, {0.3, 0.3}).ordinalAsks, 0);
}

TEST(OcclusionGestureEditor, HandlesHideWhileDrawingOrMovingAndStayWhileResizing) {
  OcclusionBoxes boxes{{right}, 0};
  OcclusionGesture gesture;
  const auto one = [] { return qint64{1}; };
  // (0.8,0.8) is the bottom-right corner of the selected box right, so this press resizes.
  gesture.press(at(0.8, 0.8), canvas, boxes, one);
  EXPECT_TRUE(gesture.handlesShown());
  gesture.release(boxes);
  // Inside right but away from its corners: a move.
  gesture.press(at(0.7, 0.7), canvas, boxes, one);
  EXPECT_FALSE(gesture.handlesShown());
  gesture.release(boxes);
  // Over no box: a drawing. The handles return once it ends.
  gesture.press(at(0.1, 0.1), canvas, boxes, one);
  EXPECT_FALSE(gesture.handlesShown());
  EXPECT_TRUE(gesture.drawing());
  gesture.release(boxes);
  EXPECT_TRUE(gesture.handlesShown());
}

TEST(OcclusionGestureEditor, AZeroSizedCanvasDrawsNothing) {
  OcclusionBoxes boxes;
  OcclusionGesture gesture;
  // With zero width every point becomes fraction (0,0), so the drawn box has no size and is
  // dropped.
  gesture.press({10, 10}, QSizeF(0, 300), boxes, [] { return qint64{1}; });
  gesture.moveTo({200, 200}, boxes);
  EXPECT_FALSE(gesture.release(boxes));
  EXPECT_TRUE(boxes.shapes.isEmpty());
}

TEST(OcclusionGestureEditor, ASelectionLeftOverFromOutsideIsIgnored) {
  OcclusionBoxes boxes{{left}, 5};
  // Index 5 points past the only box, so it counts as no selection; the drag then moves left and
  // selects it.
  EXPECT_FALSE(boxes.validSelection());
  const Outcome outcome = drag(boxes, {0.2, 0.2}, {0.3, 0.2});
  EXPECT_EQ(outcome.boxes.selection, 0);
  EXPECT_EQ(outcome.commits, 1);
}

TEST(UndoStack, RecordComparesFirstAndUndoRedoMoveOneEntry) {
  UndoStack<int> history;
  // Recording an unchanged value adds no entry.
  history.record(1, 1);
  EXPECT_FALSE(history.canUndo());
  history.record(1, 2);
  history.record(2, 3);
  // undo takes the current value and returns the one before it. At the oldest entry it returns
  // nothing.
  EXPECT_EQ(history.undo(3), 2);
  EXPECT_EQ(history.undo(2), 1);
  EXPECT_FALSE(history.undo(1));
  EXPECT_EQ(history.redo(1), 2);
  // An unchanged record keeps what can be redone; a change forgets it.
  history.record(2, 2);
  EXPECT_TRUE(history.canRedo());
  history.record(2, 9);
  EXPECT_FALSE(history.canRedo());
  // The entry that was redone plus the new change from 2 to 9.
  EXPECT_EQ(history.undoCount(), 2);
}

}  // namespace
}  // namespace tessalo
