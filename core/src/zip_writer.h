// Writes a ZIP archive member by member into a file the caller opened, in the order the members
// are added: stored or DEFLATE-compressed, every member dated 1980-01-01 00:00:00, no ZIP64. An
// archive that would need ZIP64 (too many members or too many bytes) is refused, never written
// half-valid. One writer per archive; not thread-safe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"
#include "zip_format.h"

namespace tessalo::core {

class ZipWriter {
 public:
  // Fills the span and returns how many bytes it gave, 0 at the end, or the failure's text.
  using Source = std::function<Expected<std::size_t, std::string>(std::span<std::uint8_t>)>;

  enum class Method { stored, deflate };

  // A failure's text says what went wrong, in lower case, for the caller to put in a sentence.
  using Failure = std::optional<std::string>;

  static constexpr int deflate_level = 6;

  // `out` must be seekable and positioned where the archive starts; the writer never closes it.
  // The limits exist to be lowered by tests; an archive stays at most `max_length` bytes long.
  explicit ZipWriter(std::FILE* out, std::uint64_t max_length = zip_format::max_offset,
                     std::uint32_t max_members = zip_format::max_members);

  // Appends one member with the whole content of `read`.
  Failure add(std::string_view name, Method method, const Source& read);

  // Writes the central directory and flushes the file. No member may follow.
  Failure finish();

 private:
  struct Member {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
    std::uint64_t offset = 0;
  };

  Failure write(std::span<const std::uint8_t> bytes);
  Failure copy_stored(const Source& read, Member& member);
  Failure copy_deflated(const Source& read, Member& member);
  Failure patch_sizes(const Member& member);

  std::FILE* out_;
  long long start_;
  std::uint64_t length_ = 0;
  std::uint64_t max_length_;
  std::uint32_t max_members_;
  std::vector<Member> members_;
};

}  // namespace tessalo::core
