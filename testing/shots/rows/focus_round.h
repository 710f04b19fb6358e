// The "focus" rows' one step: once the window is up, Tab goes round it from where the focus starts,
// and each focus ring that shows on the way is kept on, so that the shot draws the ring of every
// control the keyboard reaches, at once, as the window draws them once the keyboard is in use. The
// focus ends where it started.
#pragma once

#include "kit/KeyboardUse.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLatin1String>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace tessalo::shots {

inline bool isFocusRing(const QQuickItem* item) {
  return QLatin1String(item->metaObject()->className()).startsWith(QLatin1String("FocusRing_QMLTYPE")) ||
         item->objectName() == QLatin1String("focusRing");
}

// Writing the property cuts its binding to the focus: the ring stays.
inline void keepRings(QQuickItem* item) {
  if (!item->isVisible()) return;
  if (isFocusRing(item)) {
    QQmlProperty(item, item->objectName() == QLatin1String("focusRing") ? QStringLiteral("visible") : QStringLiteral("shown"))
        .write(true);
    return;
  }
  for (QQuickItem* child : item->childItems()) keepRings(child);
}

inline void tabRound(QObject* root) {
  QTimer::singleShot(100, root, [root] {
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (auto* item = qobject_cast<QQuickItem*>(root)) window = item->window();
    if (!window) return;
    window->requestActivate();
    QCoreApplication::processEvents();
    QQuickItem* start = window->activeFocusItem();
    KeyboardUse::shared()->setActive(true);
    for (int stop = 0; stop < 40; ++stop) {
      keepRings(window->contentItem());
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(window, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(window, &release);
      QCoreApplication::processEvents();
      if (window->activeFocusItem() == start) break;
    }
  });
}

}  // namespace tessalo::shots
