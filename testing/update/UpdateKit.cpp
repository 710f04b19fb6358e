/*
 * Provides the test publisher's tools: Ed25519 keys and signatures through OpenSSL, base64
 * helpers, signed feed JSON and tar archives written with libarchive. A key keeps only its 32-byte
 * seed, and each signature rebuilds the OpenSSL key from that seed, so a key restored from a saved
 * seed signs the same way as the one first made. The feed signs the exact items text it embeds.
 * writeArchive writes a header for each entry in the given order, followed by its data when there
 * is any.
 */
#include "UpdateKit.h"

#include <archive.h>
#include <archive_entry.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace tessalo::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Returns an empty pointer when OpenSSL rejects the seed, for example one that is not 32 bytes
// long, so every caller checks it before use.
Key privateKey(const std::string& seed) {
  return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                          reinterpret_cast<const unsigned char*>(seed.data()), seed.size()),
             &EVP_PKEY_free);
}

}  // namespace

UpdateKey UpdateKey::make() {
  UpdateKey key;
  key.seed.resize(32);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.seed.data()), 32) != 1) throw std::runtime_error("no randomness");
  const Key made = privateKey(key.seed);
  // size goes in as the buffer's capacity and comes back as the bytes written. An Ed25519 public
  // key is always 32 bytes, so the string needs no trimming afterwards.
  size_t size = 32;
  key.publicKey.resize(size);
  if (!made || EVP_PKEY_get_raw_public_key(made.get(), reinterpret_cast<unsigned char*>(key.publicKey.data()), &size) != 1) {
    throw std::runtime_error("the key could not be made");
  }
  return key;
}

std::string UpdateKey::sign(std::string_view message) const {
  const Key key = privateKey(seed);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::string signature(64, '\0');
  size_t size = signature.size();
  // Ed25519 signs in one pass with no separate digest, so the digest type is null and the whole
  // message goes to a single EVP_DigestSign call.
  if (!key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  return signature;
}

std::string UpdateKey::feed(const std::string& itemsJson) const {
  // The signature covers itemsJson as raw text, and dump stores it as an escaped JSON string. A
  // verifier must check the unescaped string, not an object it has reserialized.
  return nlohmann::json{{"signed", itemsJson}, {"ed25519", base64(sign(itemsJson))}}.dump();
}

std::string base64(std::string_view bytes) {
  // Four characters for every three bytes, rounded up, plus one for the NUL that EVP_EncodeBlock
  // writes. For 32 bytes that is 4*11+1 = 45, and the returned 44 drops the NUL.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                   reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  text.resize(size_t(size));
  return text;
}

std::string unbase64(std::string_view text) {
  std::string bytes(3 * (text.size() / 4) + 3, '\0');
  const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                   reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  if (size < 0) throw std::runtime_error("not base64");
  size_t padding = 0;
  // EVP_DecodeBlock counts '=' padding as zero bytes. A 44-character key with one '=' decodes to
  // 33 bytes, and trimming 1 leaves 32.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
  bytes.resize(size_t(size) - padding);
  return bytes;
}

void writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, const std::string& filter) {
  const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
  archive_write_set_format_pax_restricted(writer.get());
  // Any other name, "none" included, adds no filter and gives a plain tar.
  if (filter == "gzip") archive_write_add_filter_gzip(writer.get());
  if (filter == "xz") archive_write_add_filter_xz(writer.get());
  if (filter == "zstd") archive_write_add_filter_zstd(writer.get());
  if (filter == "bzip2") archive_write_add_filter_bzip2(writer.get());
  if (archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(writer.get()));
  }
  for (const ArchiveEntry& item : entries) {
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.path.c_str());
    archive_entry_set_perm(entry.get(), item.mode);
    switch (item.kind) {
      case ArchiveEntry::Kind::file:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // A declaredSize of zero or more makes the header claim a size that differs from the
        // content actually written.
        archive_entry_set_size(entry.get(), item.declaredSize >= 0 ? item.declaredSize : la_int64_t(item.content.size()));
        break;
      case ArchiveEntry::Kind::folder: archive_entry_set_filetype(entry.get(), AE_IFDIR); break;
      case ArchiveEntry::Kind::symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), item.target.c_str());
        break;
      case ArchiveEntry::Kind::hardlink:
        // A hard link is typed as a regular file that points at its target, and no data follows
        // because only file entries write content.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), item.target.c_str());
        break;
      case ArchiveEntry::Kind::device:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        archive_entry_set_rdev(entry.get(), 0x0103);
        break;
    }
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
      throw std::runtime_error(archive_error_string(writer.get()));
    }
    if (item.kind == ArchiveEntry::Kind::file && !item.content.empty()) {
      archive_write_data(writer.get(), item.content.data(), item.content.size());
    }
  }
  // Closing flushes the compressor and writes the tar end marker; until then the archive on disk
  // is incomplete.
  archive_write_close(writer.get());
}

}  // namespace tessalo::testing
