/*
 * Tests the SQLite file reader against databases written by the real sqlite3 program. A generated
 * set of fixture files, each paired with a JSON dump of its tables, is compared value by value
 * through cell(), which renders each Value in the same tagged text the dump uses. Further tests
 * change single bytes of tiny.db and expect an exact error message from open, tables or rows. The
 * rest check Value conversions, text decoding and the parsing of CREATE TABLE text.
 */
#include "sqlite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "sqlite_format.h"
#include "RowNames.h"
#include "build_paths.h"

namespace tessalo::core::sqlite {
namespace sqlite_test {

namespace fs = std::filesystem;
namespace fmt = sqlite_format;

// The databases are made by the real sqlite3, with a dump of every table as sqlite3 itself reads
// it. ctest runs each test in a process of its own, so they are made once into a folder named
// after the generator's content and shared; a half-made folder is never seen (it is renamed
// into place when complete).
const fs::path& fixtures() {
  // Computed once per process by the static initialiser. The folder name carries a hash of the
  // generator script's bytes, so an edited script produces a fresh folder while an unchanged one
  // reuses the existing folder.
  static const fs::path dir = [] {
    const fs::path script = fs::path(tessalo_testing_dir) / "fixtures/make_sqlite_fixtures.py";
    std::ifstream in(script, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const fs::path made = fs::temp_directory_path() /
                          ("tessalo-sqlite-fixtures-" + std::to_string(std::hash<std::string>{}(text)));
    if (fs::exists(made)) return made;
    // Each process generates into a folder suffixed with its own pid, so concurrent test processes
    // never write to the same place.
    const fs::path making = made.string() + ".making-" + std::to_string(::getpid());
    // Runs the generator through the shell, using the interpreter path in TESSALO_PYTHON and
    // passing the working folder as the argument.
    const std::string command = "'" TESSALO_PYTHON "' '" + script.string() + "' '" + making.string() + "'";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "fixture generator failed: " << command;
      // The test is marked failed and the unfinished folder is returned, so the tests that follow
      // fail when they read their files.
      return making;
    }
    std::error_code lost_race;
    // The rename publishes the finished folder in one step. If another process renamed its copy
    // first, the rename reports an error, this copy is removed, and the other process's folder is
    // used.
    fs::rename(making, made, lost_race);
    if (lost_race) fs::remove_all(making, lost_race);
    return made;
  }();
  return dir;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Expected<Database, Error> open_path(const fs::path& path) {
  // O_CLOEXEC keeps the descriptor out of child processes, such as the generator started through
  // std::system.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  return Database::open(fd);
}

// Writes `bytes` to a scratch file and opens it.
Expected<Database, Error> open_bytes(const std::vector<std::uint8_t>& bytes) {
  // One scratch name per process, so parallel test processes do not overwrite each other's damaged
  // copies; within a process, each call overwrites the previous file.
  const fs::path path = fs::temp_directory_path() / ("tessalo-damaged-" + std::to_string(::getpid()) + ".db");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  auto opened = open_path(path);
  // Removed right after opening; on POSIX an unlinked file stays readable through a descriptor
  // that is still open.
  fs::remove(path);
  return opened;
}

// Tags each kind: n for null, i: with the decimal integer, r: with the double's 64 bits so that
// reals compare exactly, t: with the text, and b: with two lower-case hex digits per byte. For
// example, the blob {0x0A, 0xFF} gives b:0aff.
std::string cell(const Value& value) {
  static const char* hex = "0123456789abcdef";
  switch (value.kind()) {
    case Value::Kind::Null: return "n";
    case Value::Kind::Integer: return "i:" + std::to_string(std::get<std::int64_t>(value.data));
    case Value::Kind::Real: {
      auto bits = std::bit_cast<std::uint64_t>(std::get<double>(value.data));
      std::string out = "r:";
      // Shifts of 60, 56 and so on down to 0 emit the sixteen nibbles from the most significant
      // one.
      for (int shift = 60; shift >= 0; shift -= 4) out += hex[(bits >> shift) & 15];
      return out;
    }
    case Value::Kind::Text: return "t:" + std::get<std::string>(value.data);
    case Value::Kind::Blob: {
      std::string out = "b:";
      for (std::uint8_t b : std::get<std::vector<std::uint8_t>>(value.data)) {
        out += hex[b >> 4];
        out += hex[b & 15];
      }
      return out;
    }
  }
  // Reached only if kind() returns a value outside the enum.
  return {};
}

// Linear search by exact, case-sensitive name; returns nullptr when no table matches.
const Table* find_table(const std::vector<Table>& tables, std::string_view name) {
  for (const Table& table : tables) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

class EveryTableMatchesSqlite3 : public testing::TestWithParam<const char*> {};

TEST_P(EveryTableMatchesSqlite3, RowsAndValuesAreThoseSqlite3Reads) {
  const fs::path db = fixtures() / (std::string(GetParam()) + ".db");
  std::ifstream dump_file(fixtures() / (std::string(GetParam()) + ".json"));
  const nlohmann::json expected = nlohmann::json::parse(dump_file);
  auto database = open_path(db);
  ASSERT_TRUE(database) << database.error().message;
  auto tables = database->tables();
  ASSERT_TRUE(tables) << tables.error().message;
  // Only tables named in the dump are checked. Their rows must come back in the dump's order, with
  // the same column count in each row.
  for (const auto& [name, rows] : expected.items()) {
    const Table* table = find_table(*tables, name);
    ASSERT_NE(table, nullptr) << name;
    auto read = database->rows(*table);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->size(), rows.size()) << name;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(read->at(r).size(), rows[r].size()) << name << " row " << r;
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        ASSERT_EQ(cell(read->at(r)[c]), rows[r][c].get<std::string>()) << name << " row " << r << " column " << c;
      }
    }
  }
}

// One case per fixture file; the JSON dump with the same base name holds the expected rows.
INSTANTIATE_TEST_SUITE_P(Sqlite3Made, EveryTableMatchesSqlite3,
                         testing::Values("page_512", "page_1024", "page_2048", "page_4096",
                                         "page_8192", "page_16384", "page_32768", "page_65536",
                                         "utf16le", "utf16be", "reserved", "auto_vacuum", "wal",
                                         "shapes", "tiny"),
                         [](const auto& info) { return std::string(info.param); });

TEST(SqliteReader, CommentedSchemaKeepsItsColumnNames) {
  auto database = open_path(fixtures() / "shapes.db");
  ASSERT_TRUE(database);
  auto tables = database->tables();
  ASSERT_TRUE(tables);
  const Table* commented = find_table(*tables, "commented");
  ASSERT_NE(commented, nullptr);
  EXPECT_EQ(commented->columns, (std::vector<std::string>{"id", "name", "value"}));
  // Column names and the alias must come through the comments in the stored CREATE TABLE text;
  // rowid_alias 0 points at id.
  EXPECT_EQ(commented->rowid_alias, 0u);
  const Table* quoted = find_table(*tables, "quoted names");
  ASSERT_NE(quoted, nullptr);
  // Quoted names keep their commas and inner spaces.
  EXPECT_EQ(quoted->columns, (std::vector<std::string>{"first, col", "second col", "third", "fourth"}));
}

TEST(SqliteReader, SelectFindsColumnsIgnoringCaseAndNullsUnknownNames) {
  auto database = open_path(fixtures() / "shapes.db");
  ASSERT_TRUE(database);
  auto tables = database->tables();
  ASSERT_TRUE(tables);
  // Names match without regard to case, an unknown name yields a null in its slot, and values
  // follow the order of the requested names.
  auto rows = database->select(*find_table(*tables, "altered"), {"C", "nothing", "ID"});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 600u);
  EXPECT_TRUE(rows->front()[0].is_null());  // written before column c existed
  EXPECT_TRUE(rows->front()[1].is_null());
  EXPECT_EQ(rows->front()[2].as_i64(), 1);
  EXPECT_EQ(rows->back()[0].as_text(), "c299");
  EXPECT_TRUE(rows->back()[1].is_null());
}

TEST(SqliteReader, SelectGivesAColumnNamedTwiceInBothPlaces) {
  auto database = open_path(fixtures() / "shapes.db");
  ASSERT_TRUE(database);
  auto tables = database->tables();
  ASSERT_TRUE(tables);
  // One column asked for twice, in different case, fills both slots.
  auto rows = database->select(*find_table(*tables, "altered"), {"a", "A"});
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->front()[0].as_text(), "old 0");
  EXPECT_EQ(rows->front()[1].as_text(), "old 0");
}

// --- damaged files: change one thing in a good file and check the exact message ---

std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Big-endian, the byte order the SQLite file format uses for its integers.
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// In tiny.db (512-byte pages): page 2 is the leaf of table t, page 3 the leaf of table big,
// whose one row (a 2600-byte blob, a 3-byte record header) spills onto five overflow pages.
constexpr std::size_t page_bytes = 512;
// Pages are numbered from 1.
std::size_t page_offset(std::uint32_t page) { return (page - 1) * page_bytes; }
std::size_t first_cell(const std::vector<std::uint8_t>& b, std::uint32_t page) {
  const std::size_t start = page_offset(page);
  // Bytes 8-9 of a leaf page header hold the first cell pointer, relative to the page start. This
  // does not hold for page 1, whose header follows the 100-byte file header, nor for interior
  // pages, whose headers are 12 bytes.
  return start + ((b[start + 8] << 8) | b[start + 9]);
}
// Offset of the record header of the one row on `page` (payload length and rowid are 1-2 bytes).
std::size_t record_of_first_cell(const std::vector<std::uint8_t>& b, std::uint32_t page) {
  // A varint continues while its byte has the high bit set. Each loop stops on the last byte of a
  // varint, and the step after it moves past that byte.
  std::size_t at = first_cell(b, page);
  while (b[at] & 0x80) ++at;  // payload length
  ++at;
  while (b[at] & 0x80) ++at;  // rowid
  // The returned offset holds the record's header-size byte, and the damage cases write at +1 and
  // +2, the serial types of the first two columns. For example, 10 is a reserved type, and 13 + 2
  // * 60 = 133 declares 60 bytes of text, more than the payload holds.
  return at + 1;
}
std::size_t overflow_pointer(const std::vector<std::uint8_t>& b) {
  const std::size_t record = record_of_first_cell(b, 3);
  // Gives how many of the 2603 payload bytes, the blob plus its record header, stay on the
  // 512-byte page. The four-byte number of the first overflow page follows them, and the cases
  // overwrite it with 0 or 70000.
  const std::uint64_t local = fmt::local_payload_size(page_bytes, 2600 + 3, true);
  return record + local;
}

using tessalo::test::PrintTo;

// change edits a good tiny.db in place, and message is the exact text expected from the first step
// that fails.
struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> change;
  const char* message;
};

class DamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, GivesItsExactMessage) {
  std::vector<std::uint8_t> bytes = read_file(fixtures() / "tiny.db");
  ASSERT_EQ(bytes.size() % page_bytes, 0u);
  GetParam().change(bytes);
  // Stays unchanged only if open, tables and every rows call all succeed.
  std::string message = "opened and read";
  // The steps run in order and the first error wins: open, then tables, then rows for each table
  // until one of them fails.
  if (auto database = open_bytes(bytes); !database) {
    message = database.error().message;
  } else if (auto tables = database->tables(); !tables) {
    message = tables.error().message;
  } else {
    for (const Table& table : *tables) {
      if (auto rows = database->rows(table); !rows) {
        message = rows.error().message;
        break;
      }
    }
  }
  EXPECT_EQ(message, GetParam().message);
}

// Header damage comes first: a file shorter than the 100-byte header, a changed last byte of the
// 16-byte header string, and a page size of 1000 (not a power of two) or 256 (below 512). Then
// come reserved space of 33, which leaves 479 usable bytes, and text encoding 4. After that, page
// types, page pointers, cells and overflow chains are damaged in turn, each reaching its own
// message.
INSTANTIATE_TEST_SUITE_P(
    OneChange, DamagedFile,
    testing::Values(
        Damage{"NinetyNineBytes", [](auto& b) { b.resize(99); }, "file is not a database"},
        Damage{"MagicWithoutZeroByte", [](auto& b) { b[15] = ' '; }, "file is not a database"},
        Damage{"PageSize1000", [](auto& b) { put16(b, 16, 1000); }, "the database is damaged (page size)"},
        Damage{"PageSize256", [](auto& b) { put16(b, 16, 256); }, "the database is damaged (page size)"},
        Damage{"Usable479", [](auto& b) { b[20] = 33; }, "the database is damaged (reserved space)"},
        Damage{"TextEncoding4", [](auto& b) { put32(b, 56, 4); }, "the database is damaged (text encoding)"},
        Damage{"UnknownPageType", [](auto& b) { b[page_offset(2)] = 7; },
               "the database is damaged (unknown page type)"},
        Damage{"InteriorChildBeyondFile",
               [](auto& b) {
                 // Turns page 1's b-tree header at offset 100 into an interior table page with no
                 // cells. Its only child is then the right-most pointer at header bytes 8-11, here
                 // page 999, past the end of the file.
                 b[100] = fmt::page_interior_table;
                 put16(b, 103, 0);
                 put32(b, 108, 999);
               },
               "the database is damaged (page number out of range)"},
        Damage{"InteriorPointsBackToItsOwnPage",
               [](auto& b) {
                 // The right-most child becomes page 1 itself, so the walk comes back to the page
                 // it started from.
                 b[100] = fmt::page_interior_table;
                 put16(b, 103, 0);
                 put32(b, 108, 1);
               },
               "the database is damaged (a page is reached twice)"},
        Damage{"CellPointerOutsidePage",
               [](auto& b) { put16(b, page_offset(2) + 8, 0xFFFF); }, "the database is damaged (varint)"},
        Damage{"PayloadLongerThanPage",
               [](auto& b) { b[first_cell(b, 2)] = 0x7F; },  // 127 bytes stated, fewer left on the page
               "the database is damaged (cell runs off its page)"},
        Damage{"RecordHeaderBeyondPayload",
               [](auto& b) { b[record_of_first_cell(b, 2)] = 0x7F; },
               "the database is damaged (record header)"},
        Damage{"ReservedSerialType",
               [](auto& b) { b[record_of_first_cell(b, 2) + 1] = 10; },
               "the database is damaged (reserved serial type)"},
        Damage{"ValueBeyondPayload",
               [](auto& b) { b[record_of_first_cell(b, 2) + 2] = 13 + 2 * 60; },
               "the database is damaged (record body)"},
        Damage{"OverflowChainToPageZero",
               [](auto& b) { put32(b, overflow_pointer(b), 0); },
               "the database is damaged (overflow chain ends early)"},
        Damage{"OverflowChainEndsTooSoon",
               [](auto& b) {
                 // The first four bytes of an overflow page name the next page, so a zero after
                 // the first of five pages ends the chain with most of the blob unread.
                 const std::uint32_t first = get32(b, overflow_pointer(b));
                 put32(b, page_offset(first), 0);
               },
               "the database is damaged (overflow chain ends early)"},
        Damage{"OverflowChainLoops",
               [](auto& b) {
                 // The first overflow page points at itself.
                 const std::uint32_t first = get32(b, overflow_pointer(b));
                 put32(b, page_offset(first), first);
                 // Fewer pages than the chain needs, so that the loop cannot deliver the payload.
                 put32(b, fmt::offset_page_count, first);
               },
               "the database is damaged (overflow chain ends early)"},
        Damage{"CellsShareAnOverflowChain",
               [](auto& b) {
                 // Seven cells of table big point at its one cell, so its chain is read seven
                 // times: more overflow pages than the file holds.
                 const std::size_t header = page_offset(3);
                 // The cell count at bytes 3-4 of the leaf header becomes 7, and cell pointers 1
                 // to 6 become copies of pointer 0.
                 put16(b, header + 3, 7);
                 for (std::size_t i = 1; i < 7; ++i) {
                   b[header + 8 + 2 * i] = b[header + 8];
                   b[header + 9 + 2 * i] = b[header + 9];
                 }
               },
               "the database is damaged (a page is reached twice)"},
        Damage{"OverflowChainBeyondFile",
               [](auto& b) { put32(b, overflow_pointer(b), 70000); },
               "the database is damaged (page number out of range)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteReader, UsableSizeOf480Opens) {
  std::vector<std::uint8_t> bytes = read_file(fixtures() / "tiny.db");
  // Reserved space of 32 leaves 512 - 32 = 480 usable bytes, which opens, while 33 fails in the
  // damage cases.
  bytes[fmt::offset_reserved_bytes] = 32;
  auto database = open_bytes(bytes);
  ASSERT_TRUE(database) << database.error().message;
  EXPECT_EQ(database->usable_size(), 480u);
}

TEST(SqliteReader, PageSizeMarkerOneMeans65536) {
  auto database = open_path(fixtures() / "page_65536.db");
  ASSERT_TRUE(database);
  // The two-byte page size field cannot hold 65536, so the file stores 1 and the reader maps it
  // back.
  EXPECT_EQ(database->page_size(), 65536u);
  auto reserved = open_path(fixtures() / "reserved.db");
  ASSERT_TRUE(reserved);
  // Forty reserved bytes on each 4096-byte page leave 4056 usable.
  EXPECT_EQ(reserved->usable_size(), 4096u - 40u);
}

TEST(SqliteReader, HeaderPageCountIsTrustedOnlyWhenValid) {
  std::vector<std::uint8_t> bytes = read_file(fixtures() / "tiny.db");
  const auto whole = static_cast<std::uint32_t>(bytes.size() / page_bytes);
  // Three zero pages are appended, but the header's page count is still valid and wins over the
  // file length.
  bytes.resize(bytes.size() + 3 * page_bytes);  // the file is longer than the header says
  auto valid = open_bytes(bytes);
  ASSERT_TRUE(valid);
  EXPECT_EQ(valid->page_count(), whole);
  // A version-valid-for value that differs from the change counter marks the header count stale,
  // so the count comes from the file size instead: whole + 3.
  put32(bytes, fmt::offset_version_valid_for, get32(bytes, fmt::offset_change_counter) + 1);
  auto stale = open_bytes(bytes);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->page_count(), whole + 3);
}

TEST(SqliteReader, EmptyFileIsNotADatabase) {
  // An empty file gets the same message as a truncated header.
  auto database = open_bytes({});
  ASSERT_FALSE(database);
  EXPECT_EQ(database.error().message, "file is not a database");
}

// --- values and text ---

TEST(SqliteValue, AsI64ReadsLeadingIntegers) {
  struct Case {
    Value value;
    std::int64_t expected;
  };
  // Leading ASCII or Unicode white space and a sign are read before the digits, and underscores
  // between digits are passed over. Text beyond the range saturates at the int64 maximum, or at
  // -(2^63 - 1) on the negative side. Reals truncate toward zero and clamp, NaN and null give 0,
  // and a blob is read as its text.
  const Case cases[] = {
      {{std::string("  -12abc")}, -12},
      {{std::string("1_000")}, 1000},
      {{std::string("abc")}, 0},
      {{std::string("+7")}, 7},
      {{std::string("\u00a0\u30009")}, 9},
      {{std::string("99999999999999999999")}, 9223372036854775807},
      {{std::string("-99999999999999999999")}, -9223372036854775807},
      {{2.9}, 2},
      {{-2.9}, -2},
      {{1e300}, 9223372036854775807},
      {{std::nan("")}, 0},
      {{}, 0},
      {{std::vector<std::uint8_t>{'4', '2'}}, 42},
  };
  // Each failure prints the value's text form, which shows which case failed.
  for (const Case& c : cases) EXPECT_EQ(c.value.as_i64(), c.expected) << c.value.as_text();
}

TEST(SqliteValue, AsTextWritesRealsWithoutExponent) {
  // Integral reals keep a trailing .0 and no value uses an exponent, so 1e20 is written out in
  // full and 1.5e-7 becomes 0.00000015.
  EXPECT_EQ(Value{3.0}.as_text(), "3.0");
  EXPECT_EQ(Value{0.5}.as_text(), "0.5");
  EXPECT_EQ(Value{-0.1}.as_text(), "-0.1");
  EXPECT_EQ(Value{1e20}.as_text(), "100000000000000000000.0");
  EXPECT_EQ(Value{1.5e-7}.as_text(), "0.00000015");
  EXPECT_EQ(Value{std::numeric_limits<double>::infinity()}.as_text(), "inf");
  EXPECT_EQ(Value{-std::numeric_limits<double>::infinity()}.as_text(), "-inf");
  EXPECT_EQ(Value{std::nan("")}.as_text(), "NaN");
  EXPECT_EQ(Value{std::int64_t{-5}}.as_text(), "-5");
  EXPECT_EQ(Value{}.as_text(), "");
  // Blob bytes are decoded as UTF-8, and the invalid byte becomes U+FFFD.
  EXPECT_EQ((Value{std::vector<std::uint8_t>{'a', 0xFF, 'b'}}.as_text()), "a\uFFFDb");
}

TEST(SqliteText, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    Encoding encoding;
    std::string expected;
  };
  // A truncated three-byte UTF-8 sequence gives one U+FFFD, overlong C0 80 gives two, and an
  // encoded surrogate gives three. In UTF-16 a trailing odd byte is dropped, a valid surrogate
  // pair becomes one character, and an unpaired surrogate becomes U+FFFD.
  const Case cases[] = {
      {{'h', 'i'}, Encoding::Utf8, "hi"},
      {{0xE2, 0x82, 'x'}, Encoding::Utf8, "\uFFFDx"},
      {{0xC0, 0x80}, Encoding::Utf8, "\uFFFD\uFFFD"},
      {{0xED, 0xA0, 0x80}, Encoding::Utf8, "\uFFFD\uFFFD\uFFFD"},
      {{'a', 0, 'b', 0, 'c'}, Encoding::Utf16le, "ab"},
      {{0, 'a', 0, 'b'}, Encoding::Utf16be, "ab"},
      {{0x3D, 0xD8, 0x42, 0xDE}, Encoding::Utf16le, "\U0001F642"},
      {{0x3D, 0xD8, 'x', 0}, Encoding::Utf16le, "\uFFFDx"},
      {{0x42, 0xDE}, Encoding::Utf16le, "\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_text(c.bytes, c.encoding), c.expected);
}

// --- table definitions ---

struct Definition {
  const char* name;
  const char* sql;
  std::vector<std::string> columns;
  // Where each declared column sits in the stored record, indexed in declaration order.
  std::vector<std::size_t> positions;
  // Index of the column that stands for the rowid, if there is one.
  std::optional<std::size_t> rowid_alias;
  bool without_rowid;
};

class TableDefinition : public testing::TestWithParam<Definition> {};

TEST_P(TableDefinition, GivesColumnsPositionsAndAlias) {
  const auto table = parse_create_table("t", 2, GetParam().sql);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->columns, GetParam().columns);
  EXPECT_EQ(table->positions, GetParam().positions);
  EXPECT_EQ(table->rowid_alias, GetParam().rowid_alias);
  EXPECT_EQ(table->without_rowid, GetParam().without_rowid);
}

// INTEGER PRIMARY KEY in any case makes that column the alias, whether inline or as a table
// constraint; INT or DESC do not. WITHOUT ROWID stores key columns first, so PRIMARY KEY (b, a)
// puts b at 0, a at 1 and c at 2. Quotes, comments and parenthesised type or default arguments
// neither split nor add columns, and WITHOUT ROWID inside a comment is ignored.
INSTANTIATE_TEST_SUITE_P(
    Schemas, TableDefinition,
    testing::Values(
        Definition{"IntegerPrimaryKeyIsAlias", "CREATE TABLE t (id INTEGER PRIMARY KEY, a)", {"id", "a"}, {0, 1}, 0, false},
        Definition{"IntIsNoAlias", "CREATE TABLE t (id INT PRIMARY KEY, a)", {"id", "a"}, {0, 1}, std::nullopt, false},
        Definition{"DescendingIsNoAlias", "CREATE TABLE t (id INTEGER PRIMARY KEY DESC, a)", {"id", "a"}, {0, 1}, std::nullopt, false},
        Definition{"TableConstraintAlias", "CREATE TABLE t (a TEXT, id integer, PRIMARY KEY (id))", {"a", "id"}, {0, 1}, 1, false},
        Definition{"CompositeKeyWithoutRowid", "CREATE TABLE t (a, b, c, PRIMARY KEY (b, a)) WITHOUT ROWID", {"a", "b", "c"}, {1, 0, 2}, std::nullopt, true},
        Definition{"QuotedNamesKeepCommas", "CREATE TABLE t (\"x, y\" TEXT, [p,q] INT, `r` BLOB, 's' REAL)", {"x, y", "p,q", "r", "s"}, {0, 1, 2, 3}, std::nullopt, false},
        Definition{"BlockComments", "CREATE TABLE t (id integer primary key, /* 0 */ name text, /* 1 */ v /* 2 */)", {"id", "name", "v"}, {0, 1, 2}, 0, false},
        Definition{"LineComments", "CREATE TABLE t ( -- ids\n id integer primary key, -- (the key)\n name text -- last\n)", {"id", "name"}, {0, 1}, 0, false},
        Definition{"CommentInsideQuotesIsAName", "CREATE TABLE t (\"/* x */\" INT, b)", {"/* x */", "b"}, {0, 1}, std::nullopt, false},
        Definition{"CommentedWithoutRowidIsOrdinary", "CREATE TABLE t (a PRIMARY KEY, b) -- WITHOUT ROWID", {"a", "b"}, {0, 1}, std::nullopt, false},
        Definition{"TypeWithArguments", "CREATE TABLE t (a VARCHAR(10, 2) NOT NULL, b DEFAULT (1, 2))", {"a", "b"}, {0, 1}, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// No parenthesised column list, parentheses in the wrong order, only a table constraint, or only a
// comment: each of these yields no table.
TEST(TableDefinition, TextWithoutColumnsIsNoTable) {
  EXPECT_FALSE(parse_create_table("t", 2, "CREATE TABLE t"));
  EXPECT_FALSE(parse_create_table("t", 2, "CREATE TABLE t )("));
  EXPECT_FALSE(parse_create_table("t", 2, "CREATE TABLE t (PRIMARY KEY (a))"));
  EXPECT_FALSE(parse_create_table("t", 2, "CREATE TABLE t ( /* nothing */ )"));
}

}  // namespace sqlite_test
}  // namespace tessalo::core::sqlite
