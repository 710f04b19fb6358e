// Ed25519 checks of what the updater downloads, against the public key the build carries.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tessalo::Signature {

inline constexpr qsizetype publicKeySize = 32;
inline constexpr qsizetype signatureSize = 64;

// True only when `signature` is a valid Ed25519 signature of `message` by `publicKey`; a key or
// signature of the wrong size is simply false.
bool verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);

}  // namespace tessalo::Signature
