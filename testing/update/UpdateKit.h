// What update tests need to play the publisher: a throwaway Ed25519 key made at test time (no
// key is ever committed), signatures, signed feed documents, and tar archives of any shape,
// hostile ones included (links out, devices, ".." paths), compressed as asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessalo::testing {

struct UpdateKey {
  std::string publicKey;  // raw, 32 bytes
  std::string seed;       // raw private key, 32 bytes

  static UpdateKey make();
  // Raw 64-byte Ed25519 signature.
  std::string sign(std::string_view message) const;
  // {"signed": itemsJson, "ed25519": base64 signature of itemsJson}.
  std::string feed(const std::string& itemsJson) const;
};

std::string base64(std::string_view bytes);
std::string unbase64(std::string_view text);

struct ArchiveEntry {
  enum class Kind { file, folder, symlink, hardlink, device };
  std::string path;
  Kind kind = Kind::file;
  std::string content = {};  // a file's bytes
  std::string target = {};   // a link's target
  unsigned mode = 0644;
  long long declaredSize = -1;  // a file's size in its header when it should differ from its content
};

// Writes a tar archive; `filter` is "gzip", "xz", "zstd", "bzip2" or "none". Throws on failure.
void writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, const std::string& filter);

}  // namespace tessalo::testing
