/*
 * Makes one CardBox, a child of the theme object, and relays the theme's change signal.
 */
#include "kit/CardBox.h"

#include <QJSEngine>

namespace tessalo {

CardBox::CardBox(QObject* parent) : QObject(parent) {
  connect(Theme::instance(), &Theme::changed, this, &CardBox::changed);
}

CardBox* CardBox::instance() {
  static CardBox* const shared = new CardBox(Theme::instance());
  return shared;
}

CardBox* CardBox::create(QQmlEngine*, QJSEngine*) {
  CardBox* shared = instance();
  // With CppOwnership, the QML engine does not delete the shared object.
  QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
  return shared;
}

}  // namespace tessalo
