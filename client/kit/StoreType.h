// The store as QML sees it: a type screens hold and hand to their view models, never make, and
// `CurrentStore`, the store the screens show: the application's, or one a tool puts in its place.
#pragma once

#include "store/Store.h"

#include <QPointer>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

struct StoreForeign {
  Q_GADGET
  QML_FOREIGN(tessalo::Store)
  QML_NAMED_ELEMENT(Store)
  QML_UNCREATABLE("The store comes from the application.")
};

class CurrentStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(tessalo::Store* store READ store CONSTANT)

 public:
  // The application's store unless `use` named another before the screens were built.
  Store* store() const;
  // For tools that show the screens over a store of their own (shots, benchmarks).
  static void use(Store* store);

  static CurrentStore* create(QQmlEngine*, QJSEngine*) { return new CurrentStore; }
};

}  // namespace tessalo
