// The SQLite version 3 database file format, as far as the engine's reader and writer use it.
// Both include this header, so the two cannot drift. All multi-byte integers are big-endian.
//
// File header (page 1, bytes 0-99):
//   OFFSET  SIZE  MEANING
//        0    16  magic "SQLite format 3\0"
//       16     2  page size; 1 means 65536; a power of two from 512 to 65536
//       18     1  file format write version (1 legacy rollback journal, 2 WAL)
//       19     1  file format read version (1 legacy, 2 WAL)
//       20     1  reserved bytes at the end of each page; usable size = page size - this >= 480
//       21     1  maximum embedded payload fraction, always 64
//       22     1  minimum embedded payload fraction, always 32
//       23     1  leaf payload fraction, always 32
//       24     4  file change counter
//       28     4  database size in pages; trusted only when non-zero and [92] == [24]
//       32     4  first freelist trunk page (0 = none)
//       36     4  total number of freelist pages
//       40     4  schema cookie
//       44     4  schema format number (1 to 4)
//       48     4  default page cache size
//       52     4  largest root b-tree page when auto-vacuum or incremental vacuum, else 0
//       56     4  text encoding: 1 UTF-8, 2 UTF-16le, 3 UTF-16be (0 is read as UTF-8)
//       60     4  user version
//       64     4  incremental vacuum mode (non-zero = on)
//       68     4  application id
//       72    20  reserved for expansion, zero
//       92     4  version-valid-for number (the change counter when the size field was written)
//       96     4  SQLITE_VERSION_NUMBER of the library that last wrote the file
//
// B-tree page header (at byte 100 on page 1, at byte 0 elsewhere):
//   OFFSET  SIZE  MEANING
//        0     1  page type: 2 interior index, 5 interior table, 10 leaf index, 13 leaf table
//        1     2  first freeblock on the page (0 = none)
//        3     2  number of cells
//        5     2  start of the cell content area (0 means 65536)
//        7     1  number of fragmented free bytes in the cell content area
//        8     4  right-most child page (interior pages only)
//   The cell pointer array (2 bytes per cell, offsets from the page start) follows the header,
//   which is 12 bytes long on interior pages and 8 on leaf pages.
//
// Cells:
//   interior table: 4-byte left child, varint row id
//   leaf table:     varint payload length, varint row id, payload (table-leaf local rules)
//   interior index: 4-byte left child, varint payload length, payload (index local rules)
//   leaf index:     varint payload length, payload (index local rules)
//   A payload that does not fit locally continues on overflow pages; the 4 bytes after the
//   local part name the first one.
//
// Overflow page:
//   OFFSET  SIZE  MEANING
//        0     4  next overflow page (0 = last)
//        4   U-4  payload bytes
//
// Record: varint header length H (counting itself), then one varint serial type per value
// while the position is below H, then the values' bytes in the same order:
//   SERIAL TYPE   BYTES      VALUE
//   0             0          NULL
//   1..6          1,2,3,4,6,8 big-endian two's complement integer
//   7             8          big-endian IEEE 754 double
//   8, 9          0          the integers 0 and 1 (schema format 4)
//   10, 11        -          reserved, never valid in a file
//   N>=12 even    (N-12)/2   BLOB
//   N>=13 odd     (N-13)/2   text in the database's encoding
//
// Varint: 1 to 9 bytes, big-endian groups of 7 bits; in the first 8 bytes the high bit says
// "another byte follows"; a 9th byte contributes all 8 of its bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessalo::core::sqlite_format {

// --- file header ---
inline constexpr std::size_t header_size = 100;
inline constexpr std::string_view magic{"SQLite format 3\0", 16};
inline constexpr std::size_t offset_magic = 0;
inline constexpr std::size_t offset_page_size = 16;
inline constexpr std::size_t offset_write_version = 18;
inline constexpr std::size_t offset_read_version = 19;
inline constexpr std::size_t offset_reserved_bytes = 20;
inline constexpr std::size_t offset_max_payload_fraction = 21;
inline constexpr std::size_t offset_min_payload_fraction = 22;
inline constexpr std::size_t offset_leaf_payload_fraction = 23;
inline constexpr std::size_t offset_change_counter = 24;
inline constexpr std::size_t offset_page_count = 28;
inline constexpr std::size_t offset_freelist_trunk = 32;
inline constexpr std::size_t offset_freelist_count = 36;
inline constexpr std::size_t offset_schema_cookie = 40;
inline constexpr std::size_t offset_schema_format = 44;
inline constexpr std::size_t offset_default_cache_size = 48;
inline constexpr std::size_t offset_largest_root_page = 52;
inline constexpr std::size_t offset_text_encoding = 56;
inline constexpr std::size_t offset_user_version = 60;
inline constexpr std::size_t offset_incremental_vacuum = 64;
inline constexpr std::size_t offset_application_id = 68;
inline constexpr std::size_t offset_version_valid_for = 92;
inline constexpr std::size_t offset_sqlite_version = 96;

inline constexpr std::uint8_t max_payload_fraction = 64;
inline constexpr std::uint8_t min_payload_fraction = 32;
inline constexpr std::uint8_t leaf_payload_fraction = 32;

// --- page size ---
inline constexpr std::uint32_t min_page_size = 512;
inline constexpr std::uint32_t max_page_size = 65536;
inline constexpr std::uint16_t page_size_65536_marker = 1;  // the stored value for 65536
inline constexpr std::uint32_t min_usable_size = 480;

// --- text encoding (header offset 56) ---
inline constexpr std::uint32_t encoding_utf8 = 1;
inline constexpr std::uint32_t encoding_utf16le = 2;
inline constexpr std::uint32_t encoding_utf16be = 3;

// --- b-tree pages ---
inline constexpr std::uint8_t page_interior_index = 2;
inline constexpr std::uint8_t page_interior_table = 5;
inline constexpr std::uint8_t page_leaf_index = 10;
inline constexpr std::uint8_t page_leaf_table = 13;

inline constexpr std::size_t btree_offset_type = 0;
inline constexpr std::size_t btree_offset_first_freeblock = 1;
inline constexpr std::size_t btree_offset_cell_count = 3;
inline constexpr std::size_t btree_offset_content_start = 5;
inline constexpr std::size_t btree_offset_fragmented_bytes = 7;
inline constexpr std::size_t btree_offset_right_child = 8;
inline constexpr std::size_t btree_leaf_header_size = 8;
inline constexpr std::size_t btree_interior_header_size = 12;
inline constexpr std::size_t cell_pointer_size = 2;
inline constexpr std::size_t child_pointer_size = 4;

constexpr bool is_interior(std::uint8_t page_type) {
  return page_type == page_interior_index || page_type == page_interior_table;
}
constexpr std::size_t btree_header_size(std::uint8_t page_type) {
  return is_interior(page_type) ? btree_interior_header_size : btree_leaf_header_size;
}
// Where the b-tree header of page `page_number` (1-based) begins.
constexpr std::size_t btree_header_start(std::uint32_t page_number) {
  return page_number == 1 ? header_size : 0;
}

// --- overflow pages ---
inline constexpr std::size_t overflow_offset_next = 0;
inline constexpr std::size_t overflow_offset_data = 4;

// --- payload split between a cell and its overflow chain (U = usable size, P = payload) ---
// The most payload a cell keeps on its page before spilling: X.
constexpr std::uint32_t max_local_payload(std::uint32_t usable_size, bool table_leaf) {
  return table_leaf ? usable_size - 35 : ((usable_size - 12) * 64 / 255) - 23;
}
// The least a spilling cell keeps on its page: M.
constexpr std::uint32_t min_local_payload(std::uint32_t usable_size) {
  return ((usable_size - 12) * 32 / 255) - 23;
}
// The bytes of a P-byte payload kept on the cell's own page.
constexpr std::uint64_t local_payload_size(std::uint32_t usable_size, std::uint64_t payload_size,
                                           bool table_leaf) {
  const std::uint64_t max_local = max_local_payload(usable_size, table_leaf);
  if (payload_size <= max_local) return payload_size;
  const std::uint64_t min_local = min_local_payload(usable_size);
  const std::uint64_t k = min_local + (payload_size - min_local) % (usable_size - 4);
  return k <= max_local ? k : min_local;
}

// --- records and serial types ---
inline constexpr std::uint64_t serial_null = 0;
inline constexpr std::uint64_t serial_int8 = 1;
inline constexpr std::uint64_t serial_int16 = 2;
inline constexpr std::uint64_t serial_int24 = 3;
inline constexpr std::uint64_t serial_int32 = 4;
inline constexpr std::uint64_t serial_int48 = 5;
inline constexpr std::uint64_t serial_int64 = 6;
inline constexpr std::uint64_t serial_float64 = 7;
inline constexpr std::uint64_t serial_zero = 8;
inline constexpr std::uint64_t serial_one = 9;
inline constexpr std::uint64_t serial_reserved_10 = 10;
inline constexpr std::uint64_t serial_reserved_11 = 11;
inline constexpr std::uint64_t serial_first_blob = 12;
inline constexpr std::uint64_t serial_first_text = 13;

// Byte widths of the integer serial types 1..6.
inline constexpr std::size_t integer_serial_width[7] = {0, 1, 2, 3, 4, 6, 8};

constexpr bool is_blob_serial(std::uint64_t type) { return type >= 12 && type % 2 == 0; }
constexpr bool is_text_serial(std::uint64_t type) { return type >= 13 && type % 2 == 1; }
constexpr std::uint64_t blob_serial(std::uint64_t size) { return size * 2 + 12; }
constexpr std::uint64_t text_serial(std::uint64_t size) { return size * 2 + 13; }
// The number of body bytes a value of serial type `type` occupies (0 for reserved types).
constexpr std::uint64_t serial_body_size(std::uint64_t type) {
  if (type <= serial_int64) return integer_serial_width[type];
  if (type == serial_float64) return 8;
  if (type < 12) return 0;
  return (type - 12) / 2;
}

// --- varints ---
inline constexpr std::size_t varint_max_bytes = 9;
inline constexpr std::uint8_t varint_continue_bit = 0x80;
inline constexpr std::uint8_t varint_payload_bits = 0x7f;

// --- schema table ---
inline constexpr std::uint32_t schema_root_page = 1;
inline constexpr std::string_view schema_table_name = "sqlite_master";

}  // namespace tessalo::core::sqlite_format
