// Writes tables and indexes as a complete SQLite 3 database file (4096-byte pages, UTF-8, schema
// format 4, no free pages) in one pass, without a database library. The writer only creates files:
// it never reads, updates or deletes. Stateless; any thread may call it with its own file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "expected.h"

namespace tessalo::core::sqlite_writer {

using Blob = std::vector<std::uint8_t>;
// Null, integer, real, text (UTF-8 bytes), blob.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

struct Row {
  std::int64_t rowid = 0;
  std::vector<Value> values;
};

struct Table {
  // The column that aliases the row id; it is stored as NULL in every record.
  std::optional<std::size_t> rowid_column;
  std::string name;
  std::string sql;  // its CREATE TABLE statement
  std::vector<Row> rows;  // row ids strictly increasing
};

struct Index {
  std::string name;
  std::string table;
  std::string sql;  // its CREATE INDEX statement
  std::vector<std::size_t> columns;  // column positions in the table, in key order
};

// An input/output failure: the file cannot be written, or the input cannot be laid out.
struct Error {
  std::string message;
};

inline constexpr std::uint32_t page_size = 4096;

// Writes the database from the start of `file` (open for writing) and leaves the file position at
// its end. Returns the database's length in bytes. On failure, whatever was written stays in the
// file and the caller discards it.
Expected<std::uint64_t, Error> write(std::FILE* file, const std::vector<Table>& tables,
                                     const std::vector<Index>& indexes);

// The building blocks, exposed for tests.
void put_varint(std::vector<std::uint8_t>& out, std::uint64_t n);
std::vector<std::uint8_t> record(std::span<const Value> values);
std::array<std::uint8_t, 100> header(std::uint32_t page_count);
// SQLite's BINARY order: null < numbers < text < blobs; a NaN real counts as null, since SQLite
// itself stores a NaN as NULL. Returns <0, 0 or >0.
int compare_values(const Value& a, const Value& b);
int compare_keys(std::span<const Value> a, std::span<const Value> b);

}  // namespace tessalo::core::sqlite_writer
