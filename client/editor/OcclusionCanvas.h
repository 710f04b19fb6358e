// The picture-box canvas, laid over the card's picture: takes the pointer, turns drags into box
// edits of its editor through the gesture, and paints the masks, outlines, numbers and handles.
// It keeps the pointer for the whole gesture, so a scrolling form around it never takes a drag.
#pragma once

#include "OcclusionEditorModel.h"
#include "pictures/OcclusionGesture.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class OcclusionCanvas : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::OcclusionEditorModel* editor READ editor WRITE setEditor NOTIFY editorChanged)
  Q_PROPERTY(bool handlesShown READ handlesShown NOTIFY gestureChanged)

 public:
  explicit OcclusionCanvas(QQuickItem* parent = nullptr);

  OcclusionEditorModel* editor() const { return editor_; }
  void setEditor(OcclusionEditorModel* editor);
  bool handlesShown() const { return gesture_.handlesShown(); }

  // The number drawn on each mask in drawing order (empty where none shows), for tests.
  Q_INVOKABLE QStringList numbers() const;

  void paint(QPainter* painter) override;

 signals:
  void editorChanged();
  void gestureChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private:
  void finish();

  QPointer<OcclusionEditorModel> editor_;
  OcclusionGesture gesture_;
  QMetaObject::Connection editorChange_;
};

}  // namespace tessalo
