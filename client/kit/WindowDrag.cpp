/*
 * Lets the user move the window by dragging its empty background. An event filter on the item's
 * window records each left-only press. Once the pointer travels past a few pixels, the filter
 * checks that the press was grabbed by nothing, or by a flickable or pane outside a popup. It then
 * hands the move to the windowing system, or moves the window itself if that fails. The filter is
 * moved on each scene change, so it always follows the item's current window.
 */
#include "WindowDrag.h"

#include <QLineF>
#include <QMouseEvent>

namespace tessalo {

namespace {

// The distance a press travels before it counts as a drag rather than a click.
constexpr qreal dragThreshold = 3;

// Walks up the parents; an item anywhere under a popup or the overlay never starts a drag.
bool insidePopup(const QQuickItem* item) {
  for (; item; item = item->parentItem()) {
    if (item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay")) return true;
  }
  return false;
}

}  // namespace

WindowDrag::WindowDrag(QQuickItem* parent) : QQuickItem(parent) {}

WindowDrag::~WindowDrag() { watch(nullptr); }

bool WindowDrag::isBackground(QObject* grabber) {
  // A press nobody grabbed landed on the bare window, which counts as background.
  if (!grabber) return true;
  const auto* item = qobject_cast<const QQuickItem*>(grabber);
  if (!item || insidePopup(item)) return false;
  return item->inherits("QQuickFlickable") || item->inherits("QQuickPane");
}

void WindowDrag::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) watch(value.window);
  QQuickItem::itemChange(change, value);
}

void WindowDrag::watch(QQuickWindow* window) {
  if (window_ == window) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  // Cleared so that a press begun in the old window cannot carry on in the new one.
  pressed_ = moving_ = false;
  if (window_) window_->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      // Only a lone left button arms a drag: a left press while the right button is held reports
      // both buttons and leaves the drag unarmed.
      pressed_ = press->button() == Qt::LeftButton && press->buttons() == Qt::LeftButton;
      moving_ = false;
      startMouse_ = press->globalPosition();
      // The window's position at the press is the base for the manual fallback move.
      startOrigin_ = window_->position();
      return false;
    }
    case QEvent::MouseMove:
      // A move is swallowed only once the drag has started; before that it reaches the items as
      // usual.
      return pressed_ && moved(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: {
      // The release of a drag that moved the window belongs to nothing under the pointer.
      const bool swallowed = moving_;
      pressed_ = moving_ = false;
      return swallowed;
    }
    default:
      return false;
  }
}

bool WindowDrag::moved(QMouseEvent* event) {
  // A move without the left button held disarms the press.
  if (!(event->buttons() & Qt::LeftButton)) {
    pressed_ = moving_ = false;
    return false;
  }
  const QPointF mouse = event->globalPosition();
  if (!moving_) {
    // For example, a 2-pixel wiggle stays a click, while a travel of 3 pixels or more goes on to
    // the checks.
    if (QLineF(startMouse_, mouse).length() < dragThreshold) return false;
    QObject* grabber = event->points().isEmpty() ? nullptr : event->exclusiveGrabber(event->points().first());
    // A full-screen window, or a press grabbed by a real control, disarms the press until the next
    // one.
    if (window_->visibility() == QWindow::FullScreen || !isBackground(grabber)) {
      pressed_ = false;
      return false;
    }
    // A list that took the press would scroll with it: it lets go before the window moves.
    if (auto* item = qobject_cast<QQuickItem*>(grabber)) item->ungrabMouse();
    moving_ = true;
    // Once the system move has started, the windowing system moves the window, so the state is
    // cleared and the event is swallowed.
    if (window_->startSystemMove()) {
      pressed_ = moving_ = false;
      return true;
    }
  }
  // In the manual fallback the window follows the pointer's total travel from the press: a start
  // at (100, 100) with the pointer moved by (40, −10) puts the window at (140, 90).
  window_->setPosition(startOrigin_ + (mouse - startMouse_).toPoint());
  return true;
}

}  // namespace tessalo
