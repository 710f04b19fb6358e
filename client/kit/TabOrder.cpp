#include "TabOrder.h"

#include <QKeyEvent>

#include <algorithm>

namespace tessalo {

namespace {

bool isList(const QQuickItem* item) {
  const QMetaObject* meta = item->metaObject();
  return meta->indexOfProperty("currentItem") >= 0 && meta->indexOfProperty("count") >= 0;
}

bool shown(const QQuickItem* item) { return item->isVisible() && item->isEnabled(); }

// A group's Tab controls in tree order; a control's own insides are not looked into.
void collect(QQuickItem* group, QList<QQuickItem*>& into) {
  for (QQuickItem* child : group->childItems()) {
    if (!shown(child)) continue;
    if (child->activeFocusOnTab()) {
      into.append(child);
    } else {
      collect(child, into);
    }
  }
}

// Scrolls the nearest list or page around the item until the item is in view.
void reveal(QQuickItem* item) {
  constexpr qreal margin = 8;
  for (QQuickItem* view = item->parentItem(); view; view = view->parentItem()) {
    if (!view->inherits("QQuickFlickable")) continue;
    auto* content = view->property("contentItem").value<QQuickItem*>();
    if (!content) return;
    const QRectF place = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const qreal top = view->property("contentY").toReal();
    const qreal origin = view->property("originY").toReal();
    const qreal last = origin + view->property("contentHeight").toReal() - view->height();
    qreal y = top;
    if (place.top() - margin < top) {
      y = place.top() - margin;
    } else if (place.bottom() + margin > top + view->height()) {
      y = place.bottom() + margin - view->height();
    }
    y = std::max(origin, std::min(y, last));
    if (y != top) view->setProperty("contentY", y);
    return;
  }
}

}  // namespace

TabOrder::TabOrder(QQuickItem* parent) : QQuickItem(parent) {}

TabOrder::~TabOrder() { watch(nullptr); }

QQmlListProperty<QQuickItem> TabOrder::stops() {
  using List = QQmlListProperty<QQuickItem>;
  return List(
      this, &stops_,
      [](List* list, QQuickItem* stop) { static_cast<Stops*>(list->data)->append(stop); },
      [](List* list) { return static_cast<Stops*>(list->data)->size(); },
      [](List* list, qsizetype at) -> QQuickItem* { return static_cast<Stops*>(list->data)->at(at); },
      [](List* list) { static_cast<Stops*>(list->data)->clear(); });
}

void TabOrder::setHome(QQuickItem* home) {
  if (home_ == home) return;
  home_ = home;
  emit homeChanged();
  goHomeIfAdrift();
}

void TabOrder::followFocus() {
  disconnect(focusShown_);
  disconnect(focusEnabled_);
  if (QQuickItem* focus = window_ ? window_->activeFocusItem() : nullptr) {
    focusShown_ = connect(focus, &QQuickItem::visibleChanged, this, &TabOrder::goHomeIfAdrift);
    focusEnabled_ = connect(focus, &QQuickItem::enabledChanged, this, &TabOrder::goHomeIfAdrift);
  }
  goHomeIfAdrift();
}

void TabOrder::goHomeIfAdrift() {
  if (!home_) return;
  // Looked at once the change is over: an item going away clears the focus late, and a window
  // being activated hands its items the focus back after telling of it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // An inactive window holds no focus item; it gets its own back when it is active again.
        if (!window_ || !home_ || !isVisible() || !window_->isActive()) return;
        if (adrift(window_->activeFocusItem())) enter(home_);
      },
      Qt::QueuedConnection);
}

bool TabOrder::adrift(QQuickItem* focus) const {
  if (!focus || focus == window_->contentItem()) return true;
  // Qt leaves the focus on a control that is hidden or disabled.
  if (!focus->isVisible() || !focus->isEnabled()) return true;
  // Inside the page: on a list itself (it holds the focus only through its rows), or on a group or
  // scope that is no control, where the focus lands when its control is hidden or disabled.
  // Anything outside, a popup's menu say, is left alone.
  QQuickItem* page = parentItem();
  if (!page || !page->isAncestorOf(focus)) return false;
  for (const auto& stop : stops_) {
    if (stop == focus) return isList(stop) || !stop->activeFocusOnTab();
  }
  // A text being selected to copy holds the focus by a click.
  if (focus->activeFocusOnTab() || focus->inherits("QQuickTextEdit") || focus->inherits("QQuickTextInput")) {
    return false;
  }
  for (QQuickItem* entry : entries()) {
    if (entry == focus || entry->isAncestorOf(focus)) return false;
  }
  return true;
}

QList<QQuickItem*> TabOrder::entries() const {
  QList<QQuickItem*> entries;
  for (const auto& stop : stops_) {
    if (!stop || !shown(stop)) continue;
    if (isList(stop)) {
      if (stop->activeFocusOnTab() && stop->property("count").toInt() > 0) entries.append(stop);
    } else if (stop->activeFocusOnTab()) {
      entries.append(stop);
    } else {
      collect(stop, entries);
    }
  }
  return entries;
}

bool TabOrder::move(bool forward) {
  QQuickWindow* window = this->window();
  QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
  if (!focus) return false;
  const QList<QQuickItem*> all = entries();
  // The entry holding the focus is the innermost one around it: a list's head holds controls of
  // its own that are entries too.
  qsizetype at = -1;
  for (qsizetype i = 0; i < all.size(); ++i) {
    QQuickItem* entry = all[i];
    if (entry != focus && !entry->isAncestorOf(focus)) continue;
    if (at < 0 || all[at]->isAncestorOf(entry)) at = i;
  }
  if (at < 0) return false;
  const qsizetype count = all.size();
  enter(all[(at + (forward ? 1 : count - 1)) % count], forward);
  return true;
}

void TabOrder::enter(QQuickItem* entry, bool forward) {
  if (entry && !isList(entry) && !entry->activeFocusOnTab()) {
    QList<QQuickItem*> controls;
    collect(entry, controls);
    entry = controls.isEmpty() ? nullptr : forward ? controls.first() : controls.last();
  }
  if (!entry) return;
  const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  QQuickItem* target = entry;
  if (isList(entry)) {
    if (entry->property("currentIndex").toInt() < 0) entry->setProperty("currentIndex", 0);
    if (auto* current = entry->property("currentItem").value<QQuickItem*>()) target = current;
  }
  target->forceActiveFocus(reason);
  reveal(target);
}

void TabOrder::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) watch(value.window);
  if (change == ItemVisibleHasChanged) goHomeIfAdrift();
  QQuickItem::itemChange(change, value);
}

void TabOrder::watch(QQuickWindow* window) {
  if (window_ == window) return;
  if (window_) window_->removeEventFilter(this);
  disconnect(drift_);
  disconnect(focusShown_);
  disconnect(focusEnabled_);
  window_ = window;
  if (!window_) return;
  window_->installEventFilter(this);
  drift_ = connect(window_, &QQuickWindow::activeFocusItemChanged, this, &TabOrder::followFocus);
  followFocus();
}

bool TabOrder::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  if (event->type() == QEvent::FocusIn) {
    goHomeIfAdrift();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (key->key() == Qt::Key_Backtab) return move(false);
  if (key->key() == Qt::Key_Tab) return move(!(key->modifiers() & Qt::ShiftModifier));
  return false;
}

}  // namespace tessalo
