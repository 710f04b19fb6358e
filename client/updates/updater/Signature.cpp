/*
 * Checks an Ed25519 signature with OpenSSL's one-shot verify.
 */
#include "Signature.h"

#include <openssl/evp.h>

#include <memory>

namespace tessalo::Signature {

bool verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature) {
  // Wrong sizes are refused before OpenSSL sees them, so an empty key or signature is simply
  // false.
  if (publicKey.size() != publicKeySize || signature.size() != signatureSize) return false;
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                  static_cast<size_t>(publicKey.size())),
      &EVP_PKEY_free);
  if (!key) return false;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 takes no separate digest, hence the null digest and the single DigestVerify call over
  // the whole message.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means valid; 0 and error codes both give false.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          static_cast<size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.data()),
                          static_cast<size_t>(message.size())) == 1;
}

}  // namespace tessalo::Signature
