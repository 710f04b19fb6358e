/*
 * Hands QML the one process-wide PairingRequest, made on first use; the JS engine is told C++ owns
 * it, so the engine never frees it.
 */
#include "PairingRequest.h"

#include <QJSEngine>

namespace tessalo {

PairingRequest& PairingRequest::shared() {
  static PairingRequest* request = new PairingRequest();
  return *request;
}

PairingRequest* PairingRequest::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
  return &shared();
}

}  // namespace tessalo
