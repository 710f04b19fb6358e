// The store as QML sees it: a type screens hold and hand to their view models, never make.
#pragma once

#include "models/Store.h"

#include <QtQml/qqmlregistration.h>

namespace tessalo {

struct StoreForeign {
  Q_GADGET
  QML_FOREIGN(tessalo::Store)
  QML_NAMED_ELEMENT(Store)
  QML_UNCREATABLE("The store comes from the application.")
};

}  // namespace tessalo
