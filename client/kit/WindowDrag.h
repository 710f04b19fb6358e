// Dragging the background of the window it sits in moves that window: through the window manager
// when there is one, else by following the pointer. A background is what takes no press of its
// own, a page or pane, or a scrolling list (whose drags never scroll with a mouse here); a press
// on a control, a text or anything inside a popup stays with it. Never in full screen.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QMouseEvent;

namespace tessalo {

class WindowDrag : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit WindowDrag(QQuickItem* parent = nullptr);
  ~WindowDrag() override;

  // Whether a press that `grabber` took (none: nobody took it) lies on the background.
  static bool isBackground(QObject* grabber);

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QQuickWindow* window);
  bool moved(QMouseEvent* event);

  QPointer<QQuickWindow> window_;
  bool pressed_ = false;
  bool moving_ = false;
  QPointF startMouse_;
  QPoint startOrigin_;
};

}  // namespace tessalo
