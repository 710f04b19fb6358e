/*
 * Serves the store a tool chose, or the application's shared one when none was chosen or it was
 * destroyed.
 */
#include "StoreType.h"

namespace tessalo {

namespace {
QPointer<Store>& chosen() {
  static QPointer<Store> store;
  return store;
}
}  // namespace

Store* CurrentStore::store() const { return chosen() ? chosen().data() : &Store::shared(); }

void CurrentStore::use(Store* store) { chosen() = store; }

}  // namespace tessalo
