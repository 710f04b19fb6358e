/*
 * Wraps Qt's version 5 UUID derivation and gives the text without braces.
 */
#include "CardIdentity.h"

namespace tessalo::CardIdentity {

QString uuid5(const QUuid& space, const QString& name) {
  return QUuid::createUuidV5(space, name.toUtf8()).toString(QUuid::WithoutBraces);
}

}  // namespace tessalo::CardIdentity
