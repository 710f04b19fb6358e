/*
 * Lays each pointer gesture over the editor's boxes. A press starts the gesture on a copy of the
 * editor's boxes. Each move pushes the gesture's copy back as live boxes with no history. A
 * release or lost grab ends it and commits the earlier shapes as one undo entry. Painting and the
 * test numbers both rebuild the same layout from the editor's boxes and the gesture's state.
 */
#include "OcclusionCanvas.h"

#include "kit/Theme.h"
#include "OcclusionPaint.h"

#include <QPainter>

namespace tessalo {

OcclusionCanvas::OcclusionCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setAntialiasing(true);
  // Colors come from the theme at paint time, so a theme switch needs a repaint.
  connect(Theme::instance(), &Theme::changed, this, [this] { update(); });
}

void OcclusionCanvas::setEditor(OcclusionEditorModel* editor) {
  if (editor_ == editor) return;
  disconnect(editorChange_);
  editor_ = editor;
  // Only the current editor's changes repaint; the old connection is dropped first.
  if (editor_) editorChange_ = connect(editor_, &OcclusionEditorModel::changed, this, [this] { update(); });
  update();
  emit editorChanged();
}

QStringList OcclusionCanvas::numbers() const {
  if (!editor_) return {};
  QStringList shown;
  const auto scene = OcclusionPaint::layout(editor_->boxes(), gesture_.drawing(), gesture_.handlesShown(), size());
  for (const auto& mask : scene.masks) shown.append(mask.number);
  return shown;
}

void OcclusionCanvas::paint(QPainter* painter) {
  if (!editor_) return;
  const auto scene = OcclusionPaint::layout(editor_->boxes(), gesture_.drawing(), gesture_.handlesShown(), size());
  OcclusionPaint::paint(*painter, scene, OcclusionPaint::themed());
}

void OcclusionCanvas::mousePressEvent(QMouseEvent* event) {
  // A second press while a gesture runs is ignored, so it never restarts or nests the gesture.
  if (!editor_ || event->button() != Qt::LeftButton || gesture_.active()) {
    event->ignore();
    return;
  }
  // Keeping the grab stops an enclosing flickable from stealing the drag part-way.
  setKeepMouseGrab(true);
  editor_->setGestureRunning(true);
  OcclusionBoxes boxes = editor_->boxes();
  QPointer<OcclusionEditorModel> editor = editor_;
  // The ordinal is asked through a guarded pointer; if the editor is gone by then, the new box
  // gets ordinal 1.
  gesture_.press(event->position(), size(), boxes, [editor] { return editor ? editor->ordinalForNewBox() : 1; });
  editor_->setLiveBoxes(boxes);
  emit gestureChanged();
  update();
  event->accept();
}

void OcclusionCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!editor_ || !gesture_.active()) return;
  OcclusionBoxes boxes = editor_->boxes();
  gesture_.moveTo(event->position(), boxes);
  editor_->setLiveBoxes(boxes);
  update();
  event->accept();
}

void OcclusionCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) finish();
  event->accept();
}

// A grab taken away ends the gesture as a release would, so it never stays half-open.
void OcclusionCanvas::mouseUngrabEvent() { finish(); }

void OcclusionCanvas::finish() {
  if (!gesture_.active()) return;
  setKeepMouseGrab(false);
  // With the editor gone, the gesture is still released into throwaway boxes so it stops being
  // active.
  if (!editor_) {
    OcclusionBoxes ignored;
    gesture_.release(ignored);
  } else {
    OcclusionBoxes boxes = editor_->boxes();
    const auto before = gesture_.release(boxes);
    editor_->setLiveBoxes(boxes);
    editor_->setGestureRunning(false);
    // The release returns earlier shapes only when it made an edit; only then is an undo entry
    // recorded.
    if (before) editor_->commit(*before);
  }
  emit gestureChanged();
  update();
}

}  // namespace tessalo
