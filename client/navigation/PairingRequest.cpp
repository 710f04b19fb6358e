/*
 * Holds one request object for the whole process and gives QML that same object as its singleton.
 */
#include "PairingRequest.h"

#include "kit/CppOwned.h"

namespace tessalo {

PairingRequest& PairingRequest::shared() {
  static PairingRequest* request = new PairingRequest();
  return *request;
}

PairingRequest* PairingRequest::create(QQmlEngine*, QJSEngine*) {
  return cppOwned(shared());
}

}  // namespace tessalo
