// SHA-1 and SHA-256 over byte strings (OpenSSL libcrypto). A hasher is a value owned by its
// caller; finishing one starts it afresh, so it can hash the next input without being made again.
// Distinct hashers may be used on different threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_md_st EVP_MD;

namespace tessalo::core {

using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

class Hasher {
 public:
  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view text);

 protected:
  explicit Hasher(const EVP_MD* method);
  void finish_into(std::uint8_t* out);

 private:
  struct FreeContext {
    void operator()(EVP_MD_CTX* context) const;
  };
  std::unique_ptr<EVP_MD_CTX, FreeContext> context_;
};

class Sha1 : public Hasher {
 public:
  Sha1();
  Sha1Digest finish();
};

class Sha256 : public Hasher {
 public:
  Sha256();
  Sha256Digest finish();
};

Sha1Digest sha1(std::string_view bytes);
Sha256Digest sha256(std::string_view bytes);

// Lower-case hexadecimal text of any byte string.
std::string hex_lower(std::span<const std::uint8_t> bytes);

}  // namespace tessalo::core
