/*
 * Wraps an OpenSSL EVP digest context owned by a unique_ptr with a freeing deleter. Sha1 and
 * Sha256 choose the method and size the output array, and every finish resets the context so the
 * same hasher can be reused. Every OpenSSL failure is reported as std::bad_alloc. The free
 * functions hash one string with a throwaway hasher.
 */
#include "digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace tessalo::core {

void Hasher::FreeContext::operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }

Hasher::Hasher(const EVP_MD* method) : context_(EVP_MD_CTX_new()) {
  // Allocation failure is the only way these can fail for built-in digests.
  if (!context_ || EVP_DigestInit_ex(context_.get(), method, nullptr) != 1) throw std::bad_alloc();
}

void Hasher::update(std::span<const std::uint8_t> bytes) {
  if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) throw std::bad_alloc();
}

void Hasher::update(std::string_view text) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// `out` must have room for the method's full digest. The typed finish methods pass arrays of
// exactly 20 or 32 bytes.
void Hasher::finish_into(std::uint8_t* out) {
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_.get(), out, &length) != 1) throw std::bad_alloc();
  // Restarting with the digest the context already holds skips looking the method up again.
  if (EVP_DigestInit_ex(context_.get(), nullptr, nullptr) != 1) throw std::bad_alloc();
}

Sha1::Sha1() : Hasher(EVP_sha1()) {}

Sha1Digest Sha1::finish() {
  Sha1Digest digest;
  finish_into(digest.data());
  return digest;
}

Sha256::Sha256() : Hasher(EVP_sha256()) {}

Sha256Digest Sha256::finish() {
  Sha256Digest digest;
  finish_into(digest.data());
  return digest;
}

Sha1Digest sha1(std::string_view bytes) {
  Sha1 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

Sha256Digest sha256(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

// Each byte gives two characters, high nibble first: 0x3F becomes "3f", and an empty span gives an
// empty string.
std::string hex_lower(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

}  // namespace tessalo::core
