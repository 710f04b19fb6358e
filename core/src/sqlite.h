// A small read-only reader of SQLite version 3 database files: it checks the header, walks table
// b-trees (and the index b-trees of WITHOUT ROWID tables) through a bounded page cache, decodes
// records and reads table definitions from the schema. Every byte of the file is untrusted; a
// damaged file gives an Error, never a crash. A Database is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "expected.h"

namespace tessalo::core::sqlite {

// The reader's error; its message is shown as it is.
struct Error {
  std::string message;
};

enum class Encoding { Utf8, Utf16le, Utf16be };

// One value of a record. Text is already decoded to UTF-8.
struct Value {
  enum class Kind { Null, Integer, Real, Text, Blob };
  std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>> data;

  Kind kind() const { return static_cast<Kind>(data.index()); }
  bool is_null() const { return kind() == Kind::Null; }

  // Null 0; Integer itself; Real truncated and saturated (NaN 0); Text and Blob their
  // leading_integer.
  std::int64_t as_i64() const;
  // Null ""; Integer decimal; Real shortest round-trip decimal without exponent ("3.0" for
  // whole numbers); Text itself; Blob its bytes as UTF-8 with invalid sequences replaced.
  std::string as_text() const;

  friend bool operator==(const Value&, const Value&) = default;
};

using Row = std::vector<Value>;

// One table definition read from the schema.
struct Table {
  std::optional<std::size_t> rowid_alias;  // the INTEGER PRIMARY KEY column, if any
  std::string name;
  std::vector<std::string> columns;   // declaration order, quotes removed
  std::vector<std::size_t> positions;  // column of the k-th stored value
  std::uint32_t root_page = 0;
  bool without_rowid = false;

  // Index of the first column named `name`, ignoring ASCII case.
  std::optional<std::size_t> column(std::string_view name) const;
};

using Page = std::shared_ptr<const std::vector<std::uint8_t>>;

class Database {
 public:
  // Takes ownership of the open file descriptor `fd` (closed when the Database is dropped, and
  // when open fails). The file's position does not matter.
  static Expected<Database, Error> open(int fd);

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // The tables of the schema, in schema order; read once, then copied from the cache.
  Expected<std::vector<Table>, Error> tables();
  // Every row of `table`, one value per column, in b-tree key order.
  Expected<std::vector<Row>, Error> rows(const Table& table);
  // Every row of `table` holding one value per name of `names`, in that order; a name that
  // matches no column (ignoring ASCII case) yields Null.
  Expected<std::vector<Row>, Error> select(const Table& table, const std::vector<std::string>& names);
  // The rows of select handed to `visit` one at a time, so that none is kept; stops at the
  // first error and returns it.
  std::optional<Error> select_each(const Table& table, const std::vector<std::string>& names,
                                   const std::function<void(Row&&)>& visit);
  // Walks `table`, handing each row to `visit`; stops at the first error and returns it.
  std::optional<Error> each_row(const Table& table, const std::function<void(Row&&)>& visit);

  std::uint32_t page_size() const { return page_size_; }
  std::uint32_t usable_size() const { return usable_size_; }
  std::uint32_t page_count() const { return page_count_; }
  Encoding encoding() const { return encoding_; }

 private:
  Database(int fd, std::uint32_t page_size, std::uint32_t usable_size, std::uint32_t page_count,
           Encoding encoding);

  Page page(std::uint32_t number);
  std::vector<std::uint8_t> payload(const Page& cell_page, std::size_t offset, std::uint64_t size,
                                    bool table_leaf);
  void walk(const Table& table, const std::function<void(Row&&)>& visit);

  std::optional<std::vector<Table>> tables_;
  std::unordered_map<std::uint32_t, Page> cache_;
  std::uint32_t page_size_ = 0;
  std::uint32_t usable_size_ = 0;
  int fd_ = -1;
  std::uint32_t page_count_ = 0;
  std::uint32_t overflow_budget_ = 0;  // overflow pages the current walk may still read
  Encoding encoding_ = Encoding::Utf8;
};

// Skips leading white space, reads an optional sign and then decimal digits, ignoring "_",
// up to the first other character; saturates at the largest int64. No digits gives 0.
std::int64_t leading_integer(std::string_view text);

// A table definition from its CREATE TABLE text, or none when the text defines no columns.
// SQL comments count as white space.
std::optional<Table> parse_create_table(std::string_view name, std::uint32_t root_page,
                                        std::string_view sql);

// Stored text bytes in `encoding` as UTF-8; invalid sequences and unpaired surrogates become
// U+FFFD, and a final odd byte of UTF-16 is dropped.
std::string decode_text(std::span<const std::uint8_t> bytes, Encoding encoding);

}  // namespace tessalo::core::sqlite
