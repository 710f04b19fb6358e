/*
 * Streams members into a ZIP archive. add writes a local header with zero CRC and sizes, then
 * copies the source through copy_stored or copy_deflated; both go through write, which counts
 * bytes and enforces the length limit. patch_sizes then seeks back to fill in the CRC and sizes.
 * finish writes one central directory entry per kept member, then the end record. Offsets count
 * from start_, the file position at construction, so an archive may begin partway into a file.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tessalo::core {
namespace {

constexpr std::size_t chunk_size = 65'536;

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first; only the low 16 bits of value are written.
void put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint64_t value) {
  put16(out, static_cast<std::uint32_t>(value & 0xFFFF));
  put16(out, static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
}

// Reads errno, so it must be called right after the failing library call, before anything else can
// change errno.
std::string system_failure(std::string_view what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

std::string too_large() {
  return "the package would be larger than 4 GiB, more than a ZIP archive without ZIP64 holds";
}

std::uint16_t version_needed(std::uint16_t method) {
  return method == zip_format::method_deflate ? zip_format::version_deflate : zip_format::version_stored;
}

// The fields a local header and a central directory header share, from "version needed" on.
void put_common_fields(Bytes& out, std::uint16_t method, std::uint32_t crc, std::uint64_t compressed,
                       std::uint64_t uncompressed, std::size_t name_length) {
  put16(out, version_needed(method));
  put16(out, 0);  // flags: names are ASCII, sizes are in the header
  put16(out, method);
  put16(out, zip_format::dos_time_midnight);
  put16(out, zip_format::dos_date_1980_01_01);
  put32(out, crc);
  put32(out, compressed);
  put32(out, uncompressed);
  put16(out, static_cast<std::uint32_t>(name_length));
  put16(out, 0);  // extra field length
}

}  // namespace

// ftello gives -1 when the position is unknown. That is reported by the first add or finish, not
// here.
ZipWriter::ZipWriter(std::FILE* out, std::uint64_t max_length, std::uint32_t max_members)
    : out_(out), start_(ftello(out)), max_length_(max_length), max_members_(max_members) {}

ZipWriter::Failure ZipWriter::write(std::span<const std::uint8_t> bytes) {
  // Written as a subtraction so the sum cannot overflow. write is the only place length_ grows, so
  // length_ stays within max_length_. With a limit of 100 and 90 bytes already written, 20 more
  // bytes give 20 > 10 and are refused.
  if (bytes.size() > max_length_ - length_) return too_large();
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size())
    return system_failure("could not write the archive");
  length_ += bytes.size();
  return std::nullopt;
}

ZipWriter::Failure ZipWriter::add(std::string_view name, Method method, const Source& read) {
  if (start_ < 0) return system_failure("could not find the archive's position");
  if (members_.size() >= max_members_) {
    return "the package would hold more than 65,534 files, more than a ZIP archive without ZIP64 holds";
  }
  if (name.empty() || name.size() > 0xFFFF) return "a member name is empty or too long";

  // offset is the local header's position from the archive's start, taken before the header is
  // written.
  Member member{std::string(name),
                method == Method::deflate ? zip_format::method_deflate : zip_format::method_stored,
                0,
                0,
                0,
                length_};
  Bytes header;
  put32(header, zip_format::local_header_signature);
  put_common_fields(header, member.method, 0, 0, 0, name.size());
  header.insert(header.end(), name.begin(), name.end());
  if (auto failed = write(header)) return failed;

  if (auto failed = method == Method::deflate ? copy_deflated(read, member) : copy_stored(read, member)) {
    return failed;
  }
  // write already bounds the compressed output. Deflated input can be larger than its output, so
  // the uncompressed size needs its own check to fit the 32-bit field.
  if (member.uncompressed > max_length_) return too_large();
  if (auto failed = patch_sizes(member)) return failed;
  members_.push_back(std::move(member));
  return std::nullopt;
}

ZipWriter::Failure ZipWriter::copy_stored(const Source& read, Member& member) {
  std::array<std::uint8_t, chunk_size> buffer;
  uLong crc = crc32(0, nullptr, 0);
  while (true) {
    auto got = read(buffer);
    if (!got) return got.error();
    if (*got == 0) break;
    // Clamped so that a source claiming more than the span's size cannot make the copy read past
    // the buffer.
    const std::span<const std::uint8_t> bytes(buffer.data(), std::min(*got, buffer.size()));
    crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    if (auto failed = write(bytes)) return failed;
    member.uncompressed += bytes.size();
  }
  member.crc = static_cast<std::uint32_t>(crc);
  member.compressed = member.uncompressed;
  return std::nullopt;
}

ZipWriter::Failure ZipWriter::copy_deflated(const Source& read, Member& member) {
  z_stream stream{};
  // Negative window bits: raw DEFLATE, as ZIP stores it, without a zlib header.
  if (deflateInit2(&stream, deflate_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return "could not start compressing";
  }
  // Frees the zlib state on every return below, including the early failure returns.
  struct End {
    z_stream* stream;
    ~End() { deflateEnd(stream); }
  } end{&stream};

  std::array<std::uint8_t, chunk_size> input;
  std::array<std::uint8_t, chunk_size> output;
  uLong crc = crc32(0, nullptr, 0);
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    auto got = read(input);
    if (!got) return got.error();
    const std::size_t count = std::min(*got, input.size());
    crc = crc32(crc, input.data(), static_cast<uInt>(count));
    member.uncompressed += count;
    // An empty read means the source is done. That pass hands deflate no input and asks it to
    // finish the stream.
    flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(count);
    int status = Z_OK;
    // deflate runs until it leaves room in the output buffer, which means it has taken all the
    // input. On the finishing pass it goes on until Z_STREAM_END, since the tail may need several
    // 64 KiB outputs.
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) return "could not compress";
      const std::size_t produced = output.size() - stream.avail_out;
      if (auto failed = write(std::span(output.data(), produced))) return failed;
      member.compressed += produced;
    } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  }
  member.crc = static_cast<std::uint32_t>(crc);
  return std::nullopt;
}

// The CRC and sizes are known only after the data, so they go back into the local header; the
// archive then needs no data descriptors, which some readers handle poorly.
ZipWriter::Failure ZipWriter::patch_sizes(const Member& member) {
  Bytes fields;
  put32(fields, member.crc);
  put32(fields, member.compressed);
  put32(fields, member.uncompressed);
  // The CRC field is 14 bytes into the header. For an archive that starts at file position 100 and
  // a member at offset 0, the 12 bytes go to positions 114 to 125.
  const auto at = start_ + static_cast<long long>(member.offset + zip_format::local_crc_offset);
  // The last step seeks back to the end, so the next write appends after the data rather than over
  // it.
  if (fseeko(out_, at, SEEK_SET) != 0 || std::fwrite(fields.data(), 1, fields.size(), out_) != fields.size() ||
      fseeko(out_, start_ + static_cast<long long>(length_), SEEK_SET) != 0) {
    return system_failure("could not write the archive");
  }
  return std::nullopt;
}

ZipWriter::Failure ZipWriter::finish() {
  if (start_ < 0) return system_failure("could not find the archive's position");
  // The directory begins where the last member's data ended, counted from the archive's start like
  // every other offset.
  const std::uint64_t directory_offset = length_;
  Bytes directory;
  for (const Member& member : members_) {
    put32(directory, zip_format::central_header_signature);
    put16(directory, zip_format::version_made_by);
    put_common_fields(directory, member.method, member.crc, member.compressed, member.uncompressed, member.name.size());
    put16(directory, 0);  // comment length
    put16(directory, 0);  // disk number start
    put16(directory, 0);  // internal attributes
    put32(directory, zip_format::external_attributes);
    put32(directory, member.offset);
    directory.insert(directory.end(), member.name.begin(), member.name.end());
  }
  // Measured before the end record is appended, because the recorded size covers only the central
  // headers.
  const std::uint64_t directory_size = directory.size();
  put32(directory, zip_format::end_of_directory_signature);
  put16(directory, 0);
  put16(directory, 0);
  // Fits in 16 bits because add refuses members beyond max_members_, which defaults to 0xFFFE.
  put16(directory, static_cast<std::uint32_t>(members_.size()));
  put16(directory, static_cast<std::uint32_t>(members_.size()));
  put32(directory, directory_size);
  put32(directory, directory_offset);
  put16(directory, 0);  // comment length
  if (auto failed = write(directory)) return failed;
  // fwrite may leave data in the stdio buffer; flushing here makes late write errors show up as a
  // failure of finish.
  if (std::fflush(out_) != 0) return system_failure("could not write the archive");
  return std::nullopt;
}

}  // namespace tessalo::core
