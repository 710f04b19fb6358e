// A shared object handed to QML as a singleton stays C++'s: the engine never deletes it.
#pragma once

#include <QJSEngine>

namespace tessalo {

template <class T>
T* cppOwned(T& shared) {
  QJSEngine::setObjectOwnership(&shared, QJSEngine::CppOwnership);
  return &shared;
}

}  // namespace tessalo
