// The user's settings as QML sees them: the application's one Preferences.
#pragma once

#include "foundation/Preferences.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

namespace tessalo {

struct PreferencesType {
  Q_GADGET
  QML_FOREIGN(tessalo::Preferences)
  QML_NAMED_ELEMENT(Preferences)
  QML_SINGLETON

 public:
  static Preferences* create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&Preferences::shared(), QJSEngine::CppOwnership);
    return &Preferences::shared();
  }
};

}  // namespace tessalo
