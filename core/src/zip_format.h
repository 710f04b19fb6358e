// The ZIP archive records this engine writes (no ZIP64, no encryption, no data descriptors).
// All numbers are little-endian.
//
// Local file header, before each member's data:
//   OFFSET SIZE MEANING
//        0    4 signature 0x04034b50
//        4    2 version needed to extract
//        6    2 general purpose flags
//        8    2 compression method
//       10    2 last modification time (MS-DOS)
//       12    2 last modification date (MS-DOS)
//       14    4 CRC-32 of the uncompressed data
//       18    4 compressed size
//       22    4 uncompressed size
//       26    2 file name length
//       28    2 extra field length
//       30      file name, extra field
//
// Central directory header, one per member after the last member's data:
//   OFFSET SIZE MEANING
//        0    4 signature 0x02014b50
//        4    2 version made by
//        6   26 the local header's fields from offset 4 to 29, in the same order
//       32    2 file comment length
//       34    2 disk number start
//       36    2 internal file attributes
//       38    4 external file attributes
//       42    4 offset of the member's local header
//       46      file name, extra field, comment
//
// End of central directory record, last in the archive:
//   OFFSET SIZE MEANING
//        0    4 signature 0x06054b50
//        4    2 number of this disk
//        6    2 disk where the central directory starts
//        8    2 central directory records on this disk
//       10    2 central directory records in total
//       12    4 size of the central directory
//       16    4 offset of the central directory
//       20    2 comment length
#pragma once

#include <cstdint>

namespace tessalo::core::zip_format {

inline constexpr std::uint32_t local_header_signature = 0x04034b50;
inline constexpr std::uint32_t central_header_signature = 0x02014b50;
inline constexpr std::uint32_t end_of_directory_signature = 0x06054b50;

inline constexpr std::uint32_t local_header_size = 30;
inline constexpr std::uint32_t central_header_size = 46;
inline constexpr std::uint32_t end_of_directory_size = 22;

// Where the CRC-32 and the two sizes sit in a local header; they are filled in once the data is
// written.
inline constexpr std::uint32_t local_crc_offset = 14;

inline constexpr std::uint16_t method_stored = 0;
inline constexpr std::uint16_t method_deflate = 8;

inline constexpr std::uint16_t version_stored = 10;   // 1.0
inline constexpr std::uint16_t version_deflate = 20;  // 2.0
// Made on Unix (high byte 3) by a 2.0 writer, so extracted files get the mode below.
inline constexpr std::uint16_t version_made_by = (3 << 8) | 20;
inline constexpr std::uint32_t external_attributes = 0100644u << 16;  // a regular file, rw-r--r--

// MS-DOS date and time: (year - 1980) << 9 | month << 5 | day, and hour << 11 | minute << 5 |
// second / 2. 1980-01-01 00:00:00 is the earliest instant the format holds.
inline constexpr std::uint16_t dos_date_1980_01_01 = (0 << 9) | (1 << 5) | 1;
inline constexpr std::uint16_t dos_time_midnight = 0;

// 0xFFFF and 0xFFFFFFFF tell a reader to look for ZIP64 records, so a plain archive stays below
// them.
inline constexpr std::uint32_t max_members = 0xFFFE;
inline constexpr std::uint64_t max_offset = 0xFFFFFFFE;

}  // namespace tessalo::core::zip_format
