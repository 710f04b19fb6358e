/*
 * Reads the SQLite file format directly from a file descriptor. open() checks the header and fixes
 * the page size, usable size, page count and text encoding; page() reads pages and caches them.
 * walk() descends a table's b-tree with an explicit stack and decodes each record into a Row
 * through RecordDecoder, using payload() to gather overflow chains. Any damage is thrown as
 * Damaged and turned into an Error by open() or each_row(). tables() reads the schema table once,
 * parses each CREATE TABLE text into a Table that maps record fields to columns, and caches the
 * result; select_each() reshapes rows to the requested columns.
 */
#include "sqlite.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>

#include "numeric.h"
#include "os_error.h"
#include "sqlite_format.h"
#include "unicode.h"
#include "utf8.h"

namespace tessalo::core::sqlite {

namespace fmt = sqlite_format;

namespace {

// Inside the reader a damaged file unwinds to the public call that caught it; nothing of a
// half-finished walk is returned.
struct Damaged {
  std::string message;
};

[[noreturn]] void corrupt(const char* detail) {
  throw Damaged{std::string("the database is damaged (") + detail + ")"};
}

constexpr std::size_t cache_limit = 256;
// walk() reports damage once it has visited more distinct pages than this, which bounds the size
// of its visited set.
constexpr std::size_t max_pages_per_walk = 4'000'000;
// payload() reserves at most 16 MiB up front, so a size field that claims far more than the file
// holds cannot force a huge allocation before the overflow chain turns out short.
constexpr std::uint64_t max_payload_reserve = 16u << 20;

using Bytes = std::span<const std::uint8_t>;

// The offset is tested before the subtraction so that bytes.size() - offset cannot wrap. For
// example, offset 4095 in a 4096-byte page fails, because only one byte remains.
std::uint16_t be16(Bytes bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) corrupt("short page");
  return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

std::uint32_t be32(Bytes bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) corrupt("short page");
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

// Reads the varint at `offset` and moves `offset` past it.
std::uint64_t varint(Bytes bytes, std::size_t& offset) {
  std::uint64_t value = 0;
  // Each byte before the last allowed one gives seven bits, with its high bit meaning that more
  // follow; the final allowed byte gives all eight bits. For example, 0x81 0x00 gives (1 << 7) | 0
  // = 128.
  for (std::size_t i = 0; i < fmt::varint_max_bytes; ++i) {
    if (offset >= bytes.size()) corrupt("varint");
    const std::uint8_t byte = bytes[offset++];
    if (i == fmt::varint_max_bytes - 1) return (value << 8) | byte;
    value = (value << 7) | (byte & fmt::varint_payload_bits);
    if ((byte & fmt::varint_continue_bit) == 0) return value;
  }
  return value;
}

// U+FFFD, the Unicode replacement character, takes the place of unpaired surrogates.
constexpr char32_t replacement = 0xFFFD;

// A high surrogate followed by a low surrogate becomes one code point, and any other surrogate
// becomes U+FFFD. An odd trailing byte is dropped, because units counts whole pairs. For example,
// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string utf16_lossy(Bytes bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    const std::uint8_t a = bytes[2 * k], b = bytes[2 * k + 1];
    return little_endian ? char32_t((b << 8) | a) : char32_t((a << 8) | b);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t next = unit(k + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        ++k;
        continue;
      }
    }
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? replacement : u);
  }
  return out;
}

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// Produces the text for a REAL in fixed notation. NaN and the infinities get fixed words before
// to_chars is reached.
std::string real_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed);
  std::string text(buffer.data(), result.ptr);
  // The ".0" keeps integral reals apart from integers: 3.0 gives "3.0", not "3", while 2.5 stays
  // "2.5".
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// --- the CREATE TABLE parser ---

constexpr char closing_quote(char open) {
  // An opening quote maps to its closer, with [ closed by ]. A result of 0 means the character
  // opens no quote, and callers test it as false.
  switch (open) {
    case '"': return '"';
    case '\'': return '\'';
    case '`': return '`';
    case '[': return ']';
    default: return 0;
  }
}

// A copy of `sql` in which every comment outside quotes is blanked out, byte for byte, so that
// comments read as white space and every other character keeps its position.
std::string blank_comments(std::string_view sql) {
  std::string out(sql);
  std::size_t i = 0;
  while (i < out.size()) {
    const char c = out[i];
    if (const char close = closing_quote(c)) {
      const std::size_t end = out.find(close, i + 1);
      // An unterminated quote swallows the rest of the text, so nothing after it is read as a
      // comment.
      i = end == std::string::npos ? out.size() : end + 1;
    } else if (c == '-' && i + 1 < out.size() && out[i + 1] == '-') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      const std::size_t end = out.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(stop), ' ');
      i = stop;
    } else {
      ++i;
    }
  }
  return out;
}

// Splits the column list at commas outside parentheses and quotes.
std::vector<std::string_view> split_definitions(std::string_view body) {
  std::vector<std::string_view> pieces;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (const char close = closing_quote(c)) {
      const std::size_t end = body.find(close, i + 1);
      // An unterminated quote ends the scan, and everything after the last split becomes the final
      // piece.
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      pieces.push_back(body.substr(start, i - start));
      start = i + 1;
    }
  }
  const std::string_view last = body.substr(start);
  // A blank piece after a final comma is dropped. Blank pieces in the middle are kept;
  // parse_create_table skips them because they tokenize to nothing.
  if (!trim_ascii(last).empty()) pieces.push_back(last);
  return pieces;
}

// Splits a definition into bare words, quoted names with their quotes kept, and parenthesized
// groups with their parentheses. A bare word ends at white space or '('. For example, "price
// DECIMAL(10,2) NOT NULL" gives price, DECIMAL, (10,2), NOT and NULL.
std::vector<std::string_view> tokenize(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (is_ascii_space(c)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (const char close = closing_quote(c)) {
      const std::size_t found = text.find(close, i + 1);
      end = found == std::string_view::npos ? text.size() : found + 1;
    } else if (c == '(') {
      int depth = 1;
      while (end < text.size() && depth > 0) {
        if (text[end] == '(') ++depth;
        if (text[end] == ')') --depth;
        ++end;
      }
    } else {
      while (end < text.size() && !is_ascii_space(text[end]) && text[end] != '(') ++end;
    }
    tokens.push_back(text.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// Strips one pair of matching outer quotes after trimming; for example, "[my col]" gives "my col".
std::string unquote(std::string_view token) {
  token = trim_ascii(token);
  if (token.size() >= 2 && closing_quote(token.front()) != 0 &&
      token.back() == closing_quote(token.front())) {
    token = token.substr(1, token.size() - 2);
  }
  return std::string(token);
}

bool is_one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

struct Column {
  std::string name;
  std::string declared_type;
  bool primary_key = false;
  bool descending = false;
};

// The caller passes at least one token. tokens[0] is the name, and the words up to the first
// constraint keyword are joined upper-cased into the declared type, so "id integer primary key"
// gives INTEGER. From there, only the first PRIMARY is checked for a following KEY and an optional
// DESC.
Column parse_column(const std::vector<std::string_view>& tokens) {
  Column column{unquote(tokens[0]), {}, false, false};
  std::size_t k = 1;
  for (; k < tokens.size(); ++k) {
    const std::string word = ascii_upper(tokens[k]);
    if (is_one_of(word, {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT",
                         "COLLATE", "REFERENCES", "GENERATED", "AS"})) {
      break;
    }
    if (!column.declared_type.empty()) column.declared_type += ' ';
    column.declared_type += word;
  }
  for (; k < tokens.size(); ++k) {
    if (ascii_upper(tokens[k]) != "PRIMARY") continue;
    if (k + 1 < tokens.size() && ascii_upper(tokens[k + 1]) == "KEY") {
      column.primary_key = true;
      column.descending = k + 2 < tokens.size() && ascii_upper(tokens[k + 2]) == "DESC";
    }
    break;
  }
  return column;
}

// The column names of a PRIMARY KEY table constraint, or none when it names none.
std::optional<std::vector<std::string>> primary_key_names(std::string_view definition) {
  const std::string upper = ascii_upper(definition);
  const std::size_t primary = upper.find("PRIMARY");
  if (primary == std::string::npos) return std::nullopt;
  const std::size_t open = definition.find('(', primary);
  const std::size_t close = definition.find(')', primary);
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  std::string_view inside = definition.substr(open + 1, close - open - 1);
  while (true) {
    const std::size_t comma = inside.find(',');
    const auto tokens = tokenize(inside.substr(0, comma));
    if (!tokens.empty()) names.push_back(unquote(tokens[0]));
    if (comma == std::string_view::npos) break;
    inside.remove_prefix(comma + 1);
  }
  return names;
}

// --- records ---

std::int64_t read_integer(const std::uint8_t* bytes, std::size_t width) {
  // Decodes big-endian two's complement of `width` bytes. Starting from all ones when the top bit
  // is set sign-extends the value: one byte 0xFF gives -1, and 0x01 0x00 gives 256.
  std::uint64_t value = (bytes[0] & 0x80) ? ~std::uint64_t{0} : 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return static_cast<std::int64_t>(value);
}

// A record's payload: local bytes on a page, followed (when the payload spills) by an overflow
// chain that is gathered only when the record is decoded, so that a page of cells never holds
// more than one spilled payload in memory at a time.
struct PendingPayload {
  Page page;
  std::size_t offset = 0;
  std::uint64_t size = 0;
  // The number of payload bytes stored on the page from `offset`; it equals `size` when nothing
  // spilled.
  std::uint64_t local = 0;
  // Read from the four bytes after the local part; it stays 0 when local == size.
  std::uint32_t first_overflow = 0;
  // Set from a table leaf cell; index cells leave it at 0.
  std::int64_t rowid = 0;
};

// The schema table as a Table: five columns in stored order, a rowid table without an alias.
// tables() reads its rows by these positions: 0 is type, 1 is name, 3 is rootpage and 4 is sql.
const Table& schema_table() {
  static const Table table{std::nullopt, std::string(fmt::schema_table_name),
                           {"type", "name", "tbl_name", "rootpage", "sql"},
                           {0, 1, 2, 3, 4}, fmt::schema_root_page, false};
  return table;
}

}  // namespace

// --- Value ---

std::int64_t Value::as_i64() const {
  // Null gives 0, and a real is truncated toward zero. Text and blobs yield their leading integer,
  // so "12abc" gives 12 and "abc" gives 0.
  switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Integer: return std::get<std::int64_t>(data);
    case Kind::Real: return saturating_cast<std::int64_t>(std::trunc(std::get<double>(data)));
    case Kind::Text: return leading_integer(std::get<std::string>(data));
    case Kind::Blob: return leading_integer(utf8_lossy(std::get<std::vector<std::uint8_t>>(data)));
  }
  return 0;
}

std::string Value::as_text() const {
  switch (kind()) {
    case Kind::Null: return {};
    case Kind::Integer: return std::to_string(std::get<std::int64_t>(data));
    case Kind::Real: return real_text(std::get<double>(data));
    case Kind::Text: return std::get<std::string>(data);
    case Kind::Blob: return utf8_lossy(std::get<std::vector<std::uint8_t>>(data));
  }
  return {};
}

// Returns the first column whose name matches ignoring ASCII case only. So "ID" finds "id", but
// non-ASCII letters must match exactly.
std::optional<std::size_t> Table::column(std::string_view wanted) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (equal_ignoring_ascii_case(columns[i], wanted)) return i;
  }
  return std::nullopt;
}

std::int64_t leading_integer(std::string_view text) {
  // White space after the digits ends the number anyway, so trimming both ends is the same.
  text = trim_white_space(text);
  std::size_t i = 0;
  bool negative = false;
  // A leading '+' or '-' is consumed. Any other character ends the number, so "x1" gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // Underscores among the digits are skipped, so "1_000" gives 1000.
    if (c == '_') continue;
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // The value clamps at the int64 maximum: once value exceeds (max - digit) / 10, one more digit
    // would pass max. Because of this, "-9223372036854775808" gives -9223372036854775807.
    value = value > (max - digit) / 10 ? max : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::string decode_text(std::span<const std::uint8_t> bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8: return utf8_lossy(bytes);
    case Encoding::Utf16le: return utf16_lossy(bytes, true);
    case Encoding::Utf16be: return utf16_lossy(bytes, false);
  }
  return {};
}

// Extracts what the record decoder needs: column names in declaration order, the mapping from
// record fields to columns, and any rowid alias. The column list is the text between the first '('
// and the last ')' once comments are blanked. Without such a pair, the result is nullopt.
std::optional<Table> parse_create_table(std::string_view name, std::uint32_t root_page,
                                        std::string_view sql_as_written) {
  const std::string sql = blank_comments(sql_as_written);
  const std::size_t open = sql.find('(');
  const std::size_t close = sql.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close <= open) return std::nullopt;

  Table table;
  table.name = std::string(name);
  table.root_page = root_page;
  {
    // Words after the column list are runs of upper-case letters and digits, and any word equal to
    // ROWID sets without_rowid.
    const std::string tail = ascii_upper(std::string_view(sql).substr(close + 1));
    std::size_t i = 0;
    while (i < tail.size()) {
      const auto is_word = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
      std::size_t end = i;
      while (end < tail.size() && is_word(tail[end])) ++end;
      if (std::string_view(tail).substr(i, end - i) == "ROWID") table.without_rowid = true;
      i = end + 1;
    }
  }

  std::vector<Column> columns;
  std::optional<std::vector<std::string>> constraint_keys;
  for (const std::string_view definition :
       split_definitions(std::string_view(sql).substr(open + 1, close - open - 1))) {
    const auto tokens = tokenize(definition);
    if (tokens.empty()) continue;
    // Table constraints begin with one of these words. Only a PRIMARY KEY among them supplies key
    // names, and a later one replaces an earlier one.
    if (is_one_of(ascii_upper(tokens[0]), {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})) {
      if (auto names = primary_key_names(definition)) constraint_keys = std::move(names);
      continue;
    }
    columns.push_back(parse_column(tokens));
  }
  if (columns.empty()) return std::nullopt;

  // Builds the key column indexes in key order. A PRIMARY KEY table constraint takes precedence
  // over column-level marks, and constraint names that match no column are dropped.
  std::vector<std::size_t> keys;
  if (constraint_keys) {
    for (const std::string& key : *constraint_keys) {
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (equal_ignoring_ascii_case(columns[c].name, key)) {
          keys.push_back(c);
          break;
        }
      }
    }
  } else {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].primary_key) keys.push_back(c);
    }
  }

  for (const Column& column : columns) table.columns.push_back(column.name);
  // WITHOUT ROWID records store the key columns first, in key order, followed by the rest in
  // declaration order. For example, columns a, b, c with PRIMARY KEY(c, a) give positions 2, 0, 1,
  // so record field 0 fills column c.
  if (table.without_rowid) {
    table.positions = keys;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (std::find(keys.begin(), keys.end(), c) == keys.end()) table.positions.push_back(c);
    }
  } else {
    for (std::size_t c = 0; c < columns.size(); ++c) table.positions.push_back(c);
    // Only a single non-DESC key whose declared type reads exactly INTEGER becomes the rowid
    // alias. "INT PRIMARY KEY" or a two-column key gives no alias.
    if (keys.size() == 1 && columns[keys[0]].declared_type == "INTEGER" && !columns[keys[0]].descending) {
      table.rowid_alias = keys[0];
    }
  }
  return table;
}

// --- Database ---

Database::Database(int fd, std::uint32_t page_size, std::uint32_t usable_size,
                   std::uint32_t page_count, Encoding encoding)
    : page_size_(page_size), usable_size_(usable_size), fd_(fd), page_count_(page_count),
      encoding_(encoding) {}

Database::Database(Database&& other) noexcept
    : tables_(std::move(other.tables_)), cache_(std::move(other.cache_)),
      page_size_(other.page_size_), usable_size_(other.usable_size_),
      fd_(std::exchange(other.fd_, -1)), page_count_(other.page_count_), encoding_(other.encoding_) {}

// This object's own descriptor is closed before the other's is taken, and the other is left
// holding -1.
Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    tables_ = std::move(other.tables_);
    cache_ = std::move(other.cache_);
    page_size_ = other.page_size_;
    usable_size_ = other.usable_size_;
    fd_ = std::exchange(other.fd_, -1);
    page_count_ = other.page_count_;
    encoding_ = other.encoding_;
  }
  return *this;
}

Database::~Database() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Reads `size` bytes at `offset` unless the file ends or fails first; returns the bytes read.
std::size_t read_at(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
    // An interrupted read is retried. Any other error, or the end of the file, ends the loop, and
    // callers compare the returned count with what they asked for.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Closes the descriptor on each early return of open(). open() sets fd to -1 once the Database
// takes ownership.
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// Takes ownership of fd in every outcome: it is closed on failure and held by the Database on
// success. The header must be complete and start with the magic bytes before any field in it is
// read.
Expected<Database, Error> Database::open(int fd) {
  FileCloser closer{fd};
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0 || ::lseek(fd, 0, SEEK_SET) < 0) return Unexpected{Error{os_error_text(errno)}};

  std::array<std::uint8_t, fmt::header_size> header{};
  if (static_cast<std::uint64_t>(end) < fmt::header_size ||
      read_at(fd, header.data(), header.size(), 0) != header.size() ||
      std::memcmp(header.data(), fmt::magic.data(), fmt::magic.size()) != 0) {
    return Unexpected{Error{"file is not a database"}};
  }
  try {
    // The 16-bit field cannot hold 65536, so page_size_65536_marker stands for fmt::max_page_size.
    const std::uint16_t stored_size = be16(header, fmt::offset_page_size);
    const std::uint32_t page_size =
        stored_size == fmt::page_size_65536_marker ? fmt::max_page_size : stored_size;
    if (page_size < fmt::min_page_size || page_size > fmt::max_page_size ||
        !std::has_single_bit(page_size)) {
      corrupt("page size");
    }
    // Reserved bytes at the end of each page are excluded. Cell and overflow sizes are then worked
    // out from usable_size.
    const std::uint32_t reserved = header[fmt::offset_reserved_bytes];
    const std::uint32_t usable_size = page_size - reserved;
    if (usable_size < fmt::min_usable_size) corrupt("reserved space");

    Encoding encoding = Encoding::Utf8;
    switch (be32(header, fmt::offset_text_encoding)) {
      // An encoding field of 0 is read as UTF-8.
      case 0:
      case fmt::encoding_utf8: encoding = Encoding::Utf8; break;
      case fmt::encoding_utf16le: encoding = Encoding::Utf16le; break;
      case fmt::encoding_utf16be: encoding = Encoding::Utf16be; break;
      default: corrupt("text encoding");
    }

    // The page count is the number of whole pages in the file. When the header's count is set and
    // its version-valid-for field equals the change counter, the smaller of the two is used
    // instead. For example, a 10-page file whose header says 12 gives 10, and one whose header
    // says 8 gives 8.
    const std::uint64_t whole_pages =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(end) / page_size, 0xFFFFFFFFu);
    std::uint64_t page_count = whole_pages;
    const std::uint32_t stated = be32(header, fmt::offset_page_count);
    if (stated != 0 &&
        be32(header, fmt::offset_version_valid_for) == be32(header, fmt::offset_change_counter)) {
      page_count = std::min<std::uint64_t>(std::max<std::uint64_t>(whole_pages, 1), stated);
    }
    // Ownership passes to the Database only here, after every check; before this point any throw
    // or return closes fd.
    closer.fd = -1;
    return Database(fd, page_size, usable_size, static_cast<std::uint32_t>(page_count), encoding);
  } catch (const Damaged& damaged) {
    return Unexpected{Error{damaged.message}};
  }
}

Page Database::page(std::uint32_t number) {
  // Valid page numbers are 1 through page_count_.
  if (number == 0 || number - 1 >= page_count_) corrupt("page number out of range");
  if (const auto found = cache_.find(number); found != cache_.end()) return found->second;
  auto buffer = std::make_shared<std::vector<std::uint8_t>>(page_size_);
  // The offset is computed in 64 bits, because page 70000 of 65536-byte pages lies past 4 GiB.
  const std::uint64_t offset = std::uint64_t{number - 1} * page_size_;
  if (read_at(fd_, buffer->data(), page_size_, offset) != page_size_) corrupt("short file");
  // When the cache is full it is emptied whole rather than having one entry evicted, so this map
  // never holds more than cache_limit pages.
  if (cache_.size() >= cache_limit) cache_.clear();
  Page page = std::move(buffer);
  cache_.emplace(number, page);
  return page;
}

namespace {

// The local part of a cell's payload, checked against its page; the overflow chain is read later.
PendingPayload local_payload(const Page& page, std::size_t offset, std::uint64_t size,
                             std::uint32_t usable_size, bool table_leaf) {
  // fmt::local_payload_size decides how much of `size` sits on the page, and that part must lie
  // inside the page. When some of the payload spills, the four bytes after the local part name the
  // first overflow page.
  const std::uint64_t local = fmt::local_payload_size(usable_size, size, table_leaf);
  if (offset > page->size() || page->size() - offset < local) corrupt("cell runs off its page");
  PendingPayload pending{page, offset, size, local, 0, 0};
  if (local < size) pending.first_overflow = be32(*page, offset + local);
  return pending;
}

}  // namespace

// Gathers the local part first, then follows the overflow pages in chain order. Each overflow page
// gives up to usable_size_ - 4 bytes after its next-page pointer. For example, with usable size
// 4096, a 10000-byte payload with 1000 local bytes reads 4092 + 4092 + 816.
std::vector<std::uint8_t> Database::payload(const Page& cell_page, std::size_t offset,
                                            std::uint64_t size, bool table_leaf) {
  const PendingPayload pending = local_payload(cell_page, offset, size, usable_size_, table_leaf);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(std::min(size, max_payload_reserve)));
  bytes.insert(bytes.end(), cell_page->begin() + static_cast<std::ptrdiff_t>(offset),
               cell_page->begin() + static_cast<std::ptrdiff_t>(offset + pending.local));
  std::uint32_t next = pending.first_overflow;
  std::uint32_t followed = 0;
  const std::uint32_t share = usable_size_ - 4;
  while (bytes.size() < size) {
    // A zero link before the payload is complete, or more links than there are pages, means the
    // chain is cut short or loops.
    if (next == 0 || followed >= page_count_) corrupt("overflow chain ends early");
    // In a sound file every overflow page belongs to one cell, so one walk reads each at most
    // once; cells that share a chain would otherwise make the work grow with their square.
    if (overflow_budget_ == 0) corrupt("a page is reached twice");
    --overflow_budget_;
    const Page overflow = page(next);
    const std::uint64_t take = std::min<std::uint64_t>(share, size - bytes.size());
    if (overflow->size() < fmt::overflow_offset_data + take) corrupt("overflow page");
    const auto from = overflow->begin() + fmt::overflow_offset_data;
    bytes.insert(bytes.end(), from, from + static_cast<std::ptrdiff_t>(take));
    next = be32(*overflow, fmt::overflow_offset_next);
    ++followed;
  }
  return bytes;
}

namespace {

// Decodes a record straight into the columns of a row.
class RecordDecoder {
 public:
  explicit RecordDecoder(Encoding encoding) : encoding_(encoding) {}

  // The record header starts with a varint giving the header's own length, followed by one serial
  // type per field; the bodies follow in the same order. Fields past table.positions are consumed
  // but not stored, and columns that get no field keep their default value.
  Row decode(const Table& table, Bytes record, std::int64_t rowid) {
    std::size_t position = 0;
    const std::uint64_t header_size = varint(record, position);
    if (header_size > record.size()) corrupt("record header");
    // types_ is reused from record to record, so it is not reallocated for each row.
    types_.clear();
    while (position < header_size) types_.push_back(varint(record, position));

    Row row(table.columns.size());
    std::size_t body = static_cast<std::size_t>(header_size);
    for (std::size_t k = 0; k < types_.size(); ++k) {
      const std::uint64_t type = types_[k];
      if (type == fmt::serial_reserved_10 || type == fmt::serial_reserved_11) {
        corrupt("reserved serial type");
      }
      const std::uint64_t width = fmt::serial_body_size(type);
      // The width is compared against the remaining space, so body + width cannot overflow.
      if (width > record.size() - body) corrupt("record body");
      if (k < table.positions.size() && table.positions[k] < row.size()) {
        row[table.positions[k]] = value(type, record.subspan(body, static_cast<std::size_t>(width)));
      }
      body += static_cast<std::size_t>(width);
    }
    // The rowid fills the alias column only when the record held NULL there.
    if (table.rowid_alias && *table.rowid_alias < row.size() && row[*table.rowid_alias].is_null()) {
      row[*table.rowid_alias].data = rowid;
    }
    return row;
  }

 private:
  // Serial types above serial_null and up to serial_int64 are big-endian signed integers as wide
  // as their body. serial_float64 reinterprets eight bytes as a double, and serial_zero and
  // serial_one carry no body. Whatever is left is a blob or text, as is_blob_serial decides.
  Value value(std::uint64_t type, Bytes bytes) const {
    if (type == fmt::serial_null) return {};
    if (type <= fmt::serial_int64) return {read_integer(bytes.data(), bytes.size())};
    if (type == fmt::serial_float64) {
      return {std::bit_cast<double>(static_cast<std::uint64_t>(read_integer(bytes.data(), 8)))};
    }
    if (type == fmt::serial_zero) return {std::int64_t{0}};
    if (type == fmt::serial_one) return {std::int64_t{1}};
    if (fmt::is_blob_serial(type)) return {std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    return {decode_text(bytes, encoding_)};
  }

  Encoding encoding_;
  std::vector<std::uint64_t> types_;
};

}  // namespace

// Visits rows depth first, with children pushed right to left so the leftmost pops first. Each
// page may be entered once per walk, and overflow_budget_ permits page_count_ overflow reads per
// walk, so links that form a cycle end in damage instead of looping forever.
void Database::walk(const Table& table, const std::function<void(Row&&)>& visit) {
  // The stack holds pages still to visit (record == nullopt) and records of index pages whose
  // keys sit between two children.
  struct Entry {
    std::uint32_t page = 0;
    std::optional<PendingPayload> record;
  };
  std::vector<Entry> stack{{table.root_page, std::nullopt}};
  overflow_budget_ = page_count_;
  std::unordered_set<std::uint32_t> visited;
  RecordDecoder decoder(encoding_);
  std::vector<PendingPayload> records;

  // When nothing spilled, the record is decoded straight from the page; otherwise its chain is
  // gathered first. Rowid tables keep records in table leaves, and WITHOUT ROWID tables keep them
  // in index pages, which changes the local-size rule.
  const auto emit = [&](const PendingPayload& pending) {
    if (pending.local == pending.size) {
      visit(decoder.decode(table, Bytes(*pending.page).subspan(pending.offset, pending.size),
                           pending.rowid));
    } else {
      const std::vector<std::uint8_t> bytes =
          payload(pending.page, pending.offset, pending.size, !table.without_rowid);
      visit(decoder.decode(table, bytes, pending.rowid));
    }
  };

  while (!stack.empty()) {
    Entry entry = std::move(stack.back());
    stack.pop_back();
    if (entry.record) {
      emit(*entry.record);
      continue;
    }
    // insert fails for a page already entered during this walk.
    if (!visited.insert(entry.page).second || visited.size() > max_pages_per_walk) {
      corrupt("a page is reached twice");
    }
    const Page current = page(entry.page);
    const Bytes bytes(*current);
    // Page 1 begins with the file header, so its b-tree header starts later; btree_header_start
    // takes the page number for this reason.
    const std::size_t start = fmt::btree_header_start(entry.page);
    if (start >= bytes.size()) corrupt("short page");
    const std::uint8_t type = bytes[start + fmt::btree_offset_type];
    const std::uint16_t cell_count = be16(bytes, start + fmt::btree_offset_cell_count);
    // The cell pointer array follows the b-tree header, whose size depends on the page type.
    const std::size_t pointers = start + fmt::btree_header_size(type);
    const auto cell = [&](std::size_t i) -> std::size_t {
      return be16(bytes, pointers + fmt::cell_pointer_size * i);
    };

    records.clear();
    switch (type) {
      // The right child is pushed first and the cells in reverse, so the children pop left to
      // right and the right child comes last.
      case fmt::page_interior_table: {
        stack.push_back({be32(bytes, start + fmt::btree_offset_right_child), std::nullopt});
        for (std::size_t i = cell_count; i-- > 0;) stack.push_back({be32(bytes, cell(i)), std::nullopt});
        break;
      }
      // Each index cell's record sorts between its child and the next one. Pushing the record
      // beneath its child emits it after that whole subtree and before the next child. Local parts
      // are checked now, but spilled parts are read only when the record is popped.
      case fmt::page_interior_index: {
        std::vector<std::pair<std::uint32_t, PendingPayload>> cells;
        for (std::size_t i = 0; i < cell_count; ++i) {
          std::size_t offset = cell(i);
          const std::uint32_t child = be32(bytes, offset);
          offset += fmt::child_pointer_size;
          const std::uint64_t size = varint(bytes, offset);
          cells.emplace_back(child, local_payload(current, offset, size, usable_size_, false));
        }
        stack.push_back({be32(bytes, start + fmt::btree_offset_right_child), std::nullopt});
        for (std::size_t i = cells.size(); i-- > 0;) {
          stack.push_back({0, std::move(cells[i].second)});
          stack.push_back({cells[i].first, std::nullopt});
        }
        break;
      }
      case fmt::page_leaf_index:
      case fmt::page_leaf_table: {
        // Table leaf cells have a rowid varint after the payload size, and index leaf cells do
        // not.
        const bool table_leaf = type == fmt::page_leaf_table;
        for (std::size_t i = 0; i < cell_count; ++i) {
          std::size_t offset = cell(i);
          const std::uint64_t size = varint(bytes, offset);
          const std::int64_t rowid = table_leaf ? static_cast<std::int64_t>(varint(bytes, offset)) : 0;
          records.push_back(local_payload(current, offset, size, usable_size_, table_leaf));
          records.back().rowid = rowid;
        }
        // Pushing these and popping them again would hand them over in this same order.
        for (const PendingPayload& pending : records) emit(pending);
        break;
      }
      // Any other page type byte is treated as damage.
      default: corrupt("unknown page type");
    }
  }
}

// This is where Damaged becomes an Error. Rows are emitted as they are read, so `visit` may
// already have received some rows when damage is found.
std::optional<Error> Database::each_row(const Table& table, const std::function<void(Row&&)>& visit) {
  try {
    walk(table, visit);
    return std::nullopt;
  } catch (const Damaged& damaged) {
    return Error{damaged.message};
  }
}

// On damage, the rows gathered so far are discarded and only the error is returned.
Expected<std::vector<Row>, Error> Database::rows(const Table& table) {
  std::vector<Row> all;
  if (auto failure = each_row(table, [&](Row&& row) { all.push_back(std::move(row)); })) {
    return Unexpected{std::move(*failure)};
  }
  return all;
}

Expected<std::vector<Row>, Error> Database::select(const Table& table,
                                                   const std::vector<std::string>& names) {
  std::vector<Row> all;
  if (auto failure = select_each(table, names, [&](Row&& row) { all.push_back(std::move(row)); })) {
    return Unexpected{std::move(*failure)};
  }
  return all;
}

// Each name is looked up once, and an unknown name gives an empty Value in its place. For example,
// names {id, title, id} copy id into place 0 and move it into place 2.
std::optional<Error> Database::select_each(const Table& table, const std::vector<std::string>& names,
                                           const std::function<void(Row&&)>& visit) {
  std::vector<std::optional<std::size_t>> wanted;
  for (const std::string& name : names) wanted.push_back(table.column(name));
  // A column named twice is copied to its first places and moved to its last.
  std::vector<bool> last_use(wanted.size(), true);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    for (std::size_t j = i + 1; j < wanted.size() && wanted[i]; ++j) {
      if (wanted[j] == wanted[i]) last_use[i] = false;
    }
  }
  // picked is moved to `visit` and then resized back to its width. Every place in it is assigned
  // again on the next row.
  Row picked(wanted.size());
  return each_row(table, [&](Row&& row) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (!wanted[i]) {
        picked[i] = Value{};
        continue;
      }
      Value& value = row[*wanted[i]];
      picked[i] = last_use[i] ? std::move(value) : value;
    }
    visit(std::move(picked));
    picked.resize(wanted.size());
  });
}

// After the first successful read, the cached list is returned. Only rows of type "table" with a
// root page in 1..0xFFFFFFFF and CREATE TABLE text that parses are kept. A failure caches nothing,
// so a later call reads the schema again.
Expected<std::vector<Table>, Error> Database::tables() {
  if (tables_) return *tables_;
  std::vector<Table> found;
  auto failure = each_row(schema_table(), [&](Row&& row) {
    if (row[0].as_text() != "table") return;
    const std::int64_t root = row[3].as_i64();
    if (root < 1 || root > 0xFFFFFFFF) return;
    if (auto table = parse_create_table(row[1].as_text(), static_cast<std::uint32_t>(root),
                                        row[4].as_text())) {
      found.push_back(std::move(*table));
    }
  });
  if (failure) return Unexpected{std::move(*failure)};
  tables_ = found;
  return found;
}

}  // namespace tessalo::core::sqlite
