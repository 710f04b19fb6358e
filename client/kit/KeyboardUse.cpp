#include "kit/KeyboardUse.h"

#include "kit/CppOwned.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace tessalo {

namespace {

// Whether this key, pressed in that window, moves its focus or acts on the item holding it.
bool movesOrUsesFocus(const QKeyEvent& key, const QWindow& window) {
  switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
      break;
    default:
      return false;
  }
  // Only on an item: with the focus on the window itself these keys reach no control.
  const QObject* focus = window.focusObject();
  const auto* quick = qobject_cast<const QQuickWindow*>(&window);
  return focus != nullptr && focus != &window && !(quick && focus == quick->contentItem());
}

}  // namespace

KeyboardUse::KeyboardUse(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

KeyboardUse* KeyboardUse::shared() {
  static KeyboardUse* const instance = new KeyboardUse(qApp);
  return instance;
}

KeyboardUse* KeyboardUse::create(QQmlEngine*, QJSEngine*) { return cppOwned(*shared()); }

void KeyboardUse::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged();
}

bool KeyboardUse::eventFilter(QObject* watched, QEvent* event) {
  // A window hears of each key and press first, before its items do.
  if (!watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      if (movesOrUsesFocus(*static_cast<QKeyEvent*>(event), *static_cast<QWindow*>(watched))) setActive(true);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      setActive(false);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace tessalo
