/*
 * Exercises a writer that serialises tables and indexes directly into an SQLite database file,
 * then reopens each result with the real SQLite library to confirm it. The pure encoders are
 * checked byte for byte: varints, records and key comparison. The WrittenDatabase fixture writes
 * into a per-test temporary folder. It runs the integrity and page-count checks through
 * write_and_check and reads rows back with query and column. Several tests inspect raw bytes at
 * SQLite file-format offsets through be16 and be32. The error tests confirm that out-of-order
 * rowids, an index naming no table and a failing stream each come back as an error rather than a
 * length.
 */
#include "sqlite_writer.h"
#include "RowNames.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

namespace tessalo::core::sqlite_writer {
namespace sqlite_writer_test {

using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<Value>>;

// These build a Value from a string or a 64-bit integer explicitly, so the expected rows below
// state their alternative plainly.
Value text(std::string s) { return Value(std::move(s)); }
Value integer(std::int64_t n) { return Value(n); }

// A database file in a fresh temporary folder, checked by the real SQLite library.
class WrittenDatabase : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so concurrent test processes and
    // different tests get separate folders; remove_all first clears anything an earlier
    // interrupted run left behind.
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');  // parameterised names hold a slash
    folder_ = std::filesystem::temp_directory_path() /
              ("tessalo-sqlite-writer-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "test.db").string();
  }
  void TearDown() override {
    if (db_) sqlite3_close(db_);
    std::filesystem::remove_all(folder_);
  }

  // Returns the writer's result unchanged. On success it also requires the stream position to
  // equal the reported length, so write must leave the file positioned at its end.
  Expected<std::uint64_t, Error> write_file(const std::vector<Table>& tables, const std::vector<Index>& indexes) {
    std::FILE* file = std::fopen(path_.c_str(), "w+b");
    EXPECT_NE(file, nullptr);
    auto written = write(file, tables, indexes);
    if (written) {
      EXPECT_EQ(ftello(file), static_cast<off_t>(*written));
    }
    std::fclose(file);
    return written;
  }

  // Writes, then opens with SQLite and checks integrity and the page count against the length.
  void write_and_check(const std::vector<Table>& tables, const std::vector<Index>& indexes) {
    auto written = write_file(tables, indexes);
    ASSERT_TRUE(written) << written.error().message;
    ASSERT_EQ(std::filesystem::file_size(path_), *written);
    // Opening read-only means the checks that follow see exactly the bytes the writer produced.
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(query("PRAGMA integrity_check"), (Rows{{text("ok")}}));
    // With 4096-byte pages, a 16384-byte file must report page_count 4. The modulo check below
    // then rules out a trailing partial page that the division would hide.
    EXPECT_EQ(query("PRAGMA page_count"), (Rows{{integer(static_cast<std::int64_t>(*written / page_size))}}));
    EXPECT_EQ(*written % page_size, 0u);
  }

  // Runs one statement to completion and converts every column of every row. A prepare failure, or
  // a step that ends in anything but SQLITE_DONE, is reported with SQLite's error message.
  Rows query(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    Rows rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      auto& row = rows.emplace_back();
      for (int i = 0; i < sqlite3_column_count(statement); ++i) row.push_back(column(statement, i));
    }
    EXPECT_EQ(step, SQLITE_DONE) << sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return rows;
  }

  // Maps each SQLite storage class to the matching Value alternative, with NULL and any other type
  // becoming std::monostate. Text length comes from sqlite3_column_bytes rather than a terminator,
  // so embedded NUL bytes survive, as the nul-inside row of ExtremeRowIdsAndValuesReadBack needs.
  static Value column(sqlite3_stmt* statement, int i) {
    switch (sqlite3_column_type(statement, i)) {
      case SQLITE_INTEGER: return sqlite3_column_int64(statement, i);
      case SQLITE_FLOAT: return sqlite3_column_double(statement, i);
      case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
      }
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, i));
        return Blob(bytes, bytes + sqlite3_column_bytes(statement, i));
      }
      default: return std::monostate{};
    }
  }

  // Every row as SQLite reads it, row id first, against what was written (with the row id column,
  // stored as NULL, read back as the row id, and the missing values of short rows as NULL).
  void expect_rows_read_back(const Table& table) {
    // The expected width is the widest row. For example, in table small the row {5, {null, "y",
    // blob}} becomes {5, 5, "y", blob}: the rowid is prepended, then written again into the alias
    // column 0.
    std::size_t columns = 0;
    for (const Row& row : table.rows) columns = std::max(columns, row.values.size());
    Rows expected;
    for (const Row& row : table.rows) {
      auto& values = expected.emplace_back(1, Value(row.rowid));
      values.insert(values.end(), row.values.begin(), row.values.end());
      values.resize(1 + columns);
      if (table.rowid_column) values[1 + *table.rowid_column] = row.rowid;
    }
    // ORDER BY rowid matches the strictly increasing rowid order the writer requires of its input
    // rows.
    EXPECT_EQ(query("SELECT rowid, * FROM " + table.name + " ORDER BY rowid"), expected) << table.name;
  }

  Bytes file_bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path folder_;
  std::string path_;
  sqlite3* db_ = nullptr;
};

// Big-endian readers for the header and page fields. be32 joins two be16 halves, so be32 at 28
// reads bytes 28 to 31 with byte 28 most significant.
std::uint32_t be16(const Bytes& b, std::size_t at) { return std::uint32_t{b[at]} << 8 | b[at + 1]; }
std::uint32_t be32(const Bytes& b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

// Each byte carries seven bits, high group first, with the top bit set on every byte but the last.
// For example, 300 is 2×128 + 44, giving 0x82 then 0x2C. Values needing more than 56 bits take
// nine bytes, the ninth contributing all eight of its bits. That is why 2^56 is the first
// nine-byte value and the largest value is nine 0xFF bytes.
TEST(SqliteVarint, EncodesBigEndianSevenBitGroupsAndANinthWholeByte) {
  struct Case {
    std::uint64_t n;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {300, {0x82, 0x2C}},
      {0x00FF'FFFF'FFFF'FFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {0x0100'0000'0000'0000, {0x80, 0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
      {std::numeric_limits<std::uint64_t>::max(), Bytes(9, 0xFF)},
  };
  for (const Case& c : cases) {
    Bytes out;
    put_varint(out, c.n);
    EXPECT_EQ(out, c.bytes) << c.n;
  }
}

TEST(SqliteRecord, IntegersTakeTheSmallestWidthAndZeroAndOneNone) {
  const Value values[] = {integer(0), integer(1), integer(-129), integer(std::int64_t{1} << 40), integer(127),
                          integer(-1), std::monostate{}, 1.5, text("ab"), Value(Blob{7})};
  // The serial types follow SQLite's record format. Types 8 and 9 are the constants 0 and 1 with
  // no body bytes, and 2 is a two-byte integer, since -129 is below the one-byte range. Type 5 is
  // a six-byte integer for 2^40, 1 a single byte for 127 and for -1, 0 is NULL and 7 a double.
  // Type 17 = 13 + 2×2 is two-byte text and 14 = 12 + 2×1 a one-byte blob. The header length 11
  // counts itself plus the ten types.
  const Bytes expected = {11, 8, 9, 2, 5, 1, 1, 0, 7, 17, 14,             // header: length and serial types
                          0xFF, 0x7F,                                    // -129
                          0x01, 0x00, 0x00, 0x00, 0x00, 0x00,            // 2^40
                          0x7F, 0xFF,                                    // 127, -1
                          0x3F, 0xF8, 0, 0, 0, 0, 0, 0,                  // 1.5
                          'a', 'b', 7};
  EXPECT_EQ(record(values), expected);
}

TEST(SqliteRecord, HeaderLengthCountsItsOwnTwoByteVarint) {
  // 127 one-byte serial types: 1 + 127 = 128 does not fit one byte, so the header is 129 bytes.
  std::vector<Value> values(127);
  Bytes bytes = record(values);
  ASSERT_EQ(bytes.size(), 129u);
  // 0x81 0x01 is the varint 129: a high group of 1, then a low group of 1.
  EXPECT_EQ(bytes[0], 0x81);
  EXPECT_EQ(bytes[1], 0x01);
}

TEST(SqliteKeyOrder, FollowsSqliteBinaryCollation) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each value sorts strictly before the next.
  const std::vector<Value> ascending = {
      std::monostate{}, -1e300, integer(std::numeric_limits<std::int64_t>::min()), -2.5, integer(-2), integer(0),
      0.5, integer(1), 9007199254740993.0 /* rounds to 2^53 + 0 */, integer(9007199254740993),
      integer(std::numeric_limits<std::int64_t>::max()), 1e19, text(""), text("A"), text("a"), text("ab"),
      text("\xC3\xA9"), Value(Blob{}), Value(Blob{0}), Value(Blob{1})};
  // The expected order is NULL, then numbers by value whatever their type, then text by bytes,
  // then blobs by bytes. Both directions are checked, so every pair must also compare the opposite
  // way when swapped. -1e300 precedes INT64_MIN across types, and the double literal 2^53 + 1
  // rounds to 2^53, so it sorts below the integer 2^53 + 1. 1e19 lies above INT64_MAX, and "A"
  // precedes "a" because comparison is by byte value.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(compare_values(ascending[i], ascending[i + 1]), 0) << i;
    EXPECT_GT(compare_values(ascending[i + 1], ascending[i]), 0) << i;
  }
  // Equal numeric values compare equal across integer and double. NaN compares equal to NULL,
  // consistent with NaN being written as NULL in ExtremeRowIdsAndValuesReadBack.
  EXPECT_EQ(compare_values(integer(3), 3.0), 0);
  EXPECT_EQ(compare_values(nan, std::monostate{}), 0);
  const std::vector<Value> shorter = {integer(1)}, longer = {integer(1), std::monostate{}};
  // A key that is a prefix of another sorts first, even when the longer key continues with NULL,
  // the smallest value.
  EXPECT_LT(compare_keys(shorter, longer), 0);
}

TEST_F(WrittenDatabase, SinglePageTablesFollowTheSchemaPageInOrder) {
  Table empty{0, "empty", "CREATE TABLE empty (id integer primary key, a)", {}};
  Table small{0, "small", "CREATE TABLE small (id integer primary key, a text, b)",
              {{1, {std::monostate{}, text("x"), 2.5}}, {5, {std::monostate{}, text("y"), Value(Blob{1, 2})}}}};
  // Index columns are positions in a row's values, so {1} is column a.
  Index by_a{"small_a", "small", "CREATE INDEX small_a on small (a)", {1}};
  write_and_check({empty, small}, {by_a});
  expect_rows_read_back(empty);
  expect_rows_read_back(small);

  Bytes bytes = file_bytes();
  ASSERT_EQ(bytes.size(), 4 * page_size);
  EXPECT_EQ(be32(bytes, 28), 4u);  // pages in the header
  // Root pages follow argument order, tables first and then indexes, each taking the next page
  // after page 1 when every tree fits on one page.
  EXPECT_EQ(query("SELECT name, rootpage FROM sqlite_master ORDER BY rowid"),
            (Rows{{text("empty"), integer(2)}, {text("small"), integer(3)}, {text("small_a"), integer(4)}}));
  // An empty table is one leaf with no cells whose content starts at the page's end.
  const std::size_t empty_leaf = page_size;
  // Page 2 starts at offset page_size. Byte 0 is the b-tree page type, 13 for a table leaf. Offset
  // 3 holds the cell count and offset 5 the start of the cell content area, here the 4096-byte
  // page end because nothing is stored.
  EXPECT_EQ(bytes[empty_leaf], 13);
  EXPECT_EQ(be16(bytes, empty_leaf + 3), 0u);
  EXPECT_EQ(be16(bytes, empty_leaf + 5), 4096u);
  EXPECT_EQ(bytes[100], 13);  // page 1: the schema as one leaf after the file header
}

TEST_F(WrittenDatabase, HeaderCarriesTheFixedFields) {
  write_and_check({}, {});
  Bytes bytes = file_bytes();
  ASSERT_EQ(bytes.size(), page_size);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), std::string("SQLite format 3\0", 16));
  // The fields follow the SQLite header layout. Offset 16 is the page size, 18 and 19 the write
  // and read format versions, and 20 the reserved bytes per page. Offsets 21 to 23 are the payload
  // fractions, 24 the change counter, 40 the schema cookie and 44 the schema format number. Offset
  // 56 is the text encoding, 1 meaning UTF-8, and 92 and 96 are the version-valid-for counter and
  // the library version number.
  EXPECT_EQ(be16(bytes, 16), 4096u);
  EXPECT_EQ((Bytes{bytes[18], bytes[19], bytes[20], bytes[21], bytes[22], bytes[23]}), (Bytes{1, 1, 0, 64, 32, 32}));
  EXPECT_EQ(be32(bytes, 24), 1u);
  EXPECT_EQ(be32(bytes, 40), 1u);
  EXPECT_EQ(be32(bytes, 44), 4u);
  EXPECT_EQ(be32(bytes, 56), 1u);
  EXPECT_EQ(be32(bytes, 92), 1u);
  EXPECT_EQ(be32(bytes, 96), 3045001u);
  EXPECT_EQ(query("PRAGMA encoding"), (Rows{{text("UTF-8")}}));
  EXPECT_EQ(query("PRAGMA freelist_count"), (Rows{{integer(0)}}));
}

TEST_F(WrittenDatabase, LongRecordKeepsItsLocalPartAndSpillsTheRestToOneOverflowPage) {
  // Record: 3-byte header (length, text serial type of 2 bytes) + 4997 text bytes = 5000 bytes.
  Table big{std::nullopt, "big", "CREATE TABLE big (a)", {{1, {text(std::string(4997, 'q'))}}}};
  write_and_check({big}, {});
  expect_rows_read_back(big);
  Bytes bytes = file_bytes();
  ASSERT_EQ(bytes.size(), 3 * page_size);  // schema, overflow page, leaf
  const std::size_t leaf = 2 * page_size;
  // The first cell pointer sits at offset 8, just after the 8-byte leaf header, and the single
  // cell ends at the page end. The 908 follows SQLite's spill rule with 4096-byte pages. 5000
  // exceeds the local limit 4096 − 35 = 4061, and the minimum is 4084 × 32 / 255 − 23 = 489 in
  // integer arithmetic. 489 + (5000 − 489) mod 4092 = 908 fits under the limit, and the remaining
  // 4092 bytes fill exactly one overflow page.
  const std::size_t cell = leaf + be16(bytes, leaf + 8);
  // varint(5000) is 2 bytes, varint(1) 1 byte, then 908 local bytes and the overflow page number.
  EXPECT_EQ(page_size - (cell - leaf), 2u + 1 + 908 + 4);
  // The four bytes after the local part name page 2, the overflow page, which precedes its leaf in
  // the file. The overflow page's own first four bytes are its next-page link.
  EXPECT_EQ(be32(bytes, cell + 3 + 908), 2u);
  EXPECT_EQ(be32(bytes, page_size), 0u);  // the overflow page is the last of its chain
}

TEST_F(WrittenDatabase, LongIndexKeyKeepsTheMinimumLocally) {
  // Index record: header (1 + 2-byte text type + 1-byte type of row id 2) + 1495 + 1 = 1500 bytes.
  Table t{0, "t", "CREATE TABLE t (id integer primary key, a)",
          {{1, {std::monostate{}, text("short")}}, {2, {std::monostate{}, text(std::string(1495, 'k'))}}}};
  Index by_a{"t_a", "t", "CREATE INDEX t_a on t (a)", {1}};
  write_and_check({t}, {by_a});
  expect_rows_read_back(t);
  Bytes bytes = file_bytes();
  // The index root is the last page, so its offset is one less than the page count, times
  // page_size.
  const std::size_t index_leaf = (be32(bytes, 28) - 1) * page_size;  // pages: 1, t, overflow, index root
  // 10 marks an index leaf. Both entries fit on this one leaf, the long one by way of its overflow
  // page.
  ASSERT_EQ(bytes[index_leaf], 10);
  ASSERT_EQ(be16(bytes, index_leaf + 3), 2u);
  const std::size_t first = index_leaf + be16(bytes, index_leaf + 8);  // "kkk..." sorts before "short"
  // Index leaves keep at most 4084 × 64 / 255 − 23 = 1002 bytes locally. 1500 exceeds that, and
  // 489 + (1500 − 489) mod 4092 = 1500 would too, so only the minimum 489 stays local. The cell is
  // varint(1500) in two bytes, those 489 bytes and the overflow page number, with no separate
  // rowid varint because index cells carry the rowid inside the record.
  EXPECT_EQ(page_size - (first - index_leaf), 2u + 489 + 4);
}

TEST_F(WrittenDatabase, ExtremeRowIdsAndValuesReadBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The rowids cover both ends of the 64-bit range as well as negatives and zero. -8388609 is one
  // below the three-byte integer range, so it needs the four-byte width. -0.0, empty text, an
  // empty blob and text holding a NUL cover sign and zero-length edges.
  Table t{std::nullopt, "t", "CREATE TABLE t (a, b)",
          {{std::numeric_limits<std::int64_t>::min(), {integer(std::numeric_limits<std::int64_t>::min()), -0.0}},
           {-1, {integer(-8388609), 1e308}},
           {0, {text(std::string("nul\0inside", 10)), Value(Blob{})}},
           {std::numeric_limits<std::int64_t>::max(), {integer(std::numeric_limits<std::int64_t>::max()), text("")}}}};
  // The NaN table stays out of expect_rows_read_back, whose equality check would set a double NaN
  // against the NULL SQLite returns.
  Table nans{std::nullopt, "nans", "CREATE TABLE nans (a)", {{1, {nan}}}};
  write_and_check({t, nans}, {});
  expect_rows_read_back(t);
  // SQLite has no NaN: it stores one as NULL, and so does the writer.
  EXPECT_EQ(query("SELECT a IS NULL FROM nans"), (Rows{{integer(1)}}));
}

using tessalo::test::PrintTo;

// tables is how many tables to create, and sql_size is the target length of each table's CREATE
// statement.
struct SchemaCase {
  const char* name;
  std::size_t tables;
  std::size_t sql_size;
};

class LargeSchema : public WrittenDatabase, public testing::WithParamInterface<SchemaCase> {};

// The schema's root lives on page 1 after the file header, so it has 100 bytes less room than
// any other page; schemas that outgrow it must still give a valid tree.
TEST_P(LargeSchema, OpensCleanly) {
  std::vector<Table> tables;
  for (std::size_t i = 0; i < GetParam().tables; ++i) {
    std::string name = "t" + std::to_string(i);
    std::string sql = "CREATE TABLE " + name + " (id integer primary key, a) /*";
    // Pads with a block comment so each statement is exactly sql_size bytes: the c filler is
    // sql_size minus the text so far minus the two closing characters. There is no filler when the
    // statement is already that long.
    sql += std::string(GetParam().sql_size > sql.size() + 2 ? GetParam().sql_size - sql.size() - 2 : 0, 'c') + "*/";
    // Each table holds one row, with rowid i + 1, column 0 NULL as the rowid alias, and the
    // table's own name in column a.
    tables.push_back({0, name, sql, {{static_cast<std::int64_t>(i) + 1, {std::monostate{}, text(name)}}}});
  }
  write_and_check(tables, {});
  for (const Table& table : tables) expect_rows_read_back(table);
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, LargeSchema,
    testing::Values(SchemaCase{"one_row_nearly_a_page", 1, 4000},  // too large for page 1 even alone
                    SchemaCase{"two_rows_fitting_any_page_but_the_first", 2, 1990},
                    SchemaCase{"three_pages_of_rows", 30, 400},
                    SchemaCase{"interior_levels_of_rows", 3000, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WrittenDatabase, RowIdsOutOfOrderAreRefused) {
  // Equal rowids count as out of order because rowids must strictly increase. The message names
  // the table and the offending rowid.
  Table t{std::nullopt, "t", "CREATE TABLE t (a)", {{3, {integer(1)}}, {3, {integer(2)}}}};
  auto written = write_file({t}, {});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "t: rowids out of order at 3");
}

TEST_F(WrittenDatabase, IndexOfAnUnknownTableIsRefusedBeforeItsPagesAreWritten) {
  Table t{std::nullopt, "t", "CREATE TABLE t (a)", {{1, {integer(1)}}}};
  Index lost{"lost_a", "lost", "CREATE INDEX lost_a on lost (a)", {0}};
  auto written = write_file({t}, {lost});
  // The failure comes only after t's pages are on disk, as the file length below shows.
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "index lost_a names no table");
  EXPECT_EQ(std::filesystem::file_size(path_), 2 * page_size);  // page 1's place and t's leaf only
}

TEST(SqliteWriterFailure, AFullDiskIsAFailure) {
  // /dev/full opens normally but fails writes with a no-space error. The test is skipped where
  // that device does not exist.
  std::FILE* file = std::fopen("/dev/full", "w");
  if (file == nullptr) GTEST_SKIP() << "no /dev/full";
  Table t{std::nullopt, "t", "CREATE TABLE t (a)", {{1, {text(std::string(100'000, 'x'))}}}};
  auto written = write(file, {t}, {});
  std::fclose(file);
  ASSERT_FALSE(written);
  // rfind with position 0 checks that the message starts with this prefix.
  EXPECT_EQ(written.error().message.rfind("could not write the database file (", 0), 0u) << written.error().message;
}

// Random tables from a seeded generator: all value kinds, values long enough for overflow chains,
// enough rows for interior levels, and indexes over text, integers and mixed columns.
Value random_value(std::mt19937_64& random, std::size_t column) {
  // One draw in 20 gives up to 20000 bytes, and one in 20 gives 980 to 1039 bytes, bracketing the
  // 1002 bytes an index leaf keeps locally. The rest stay under 24.
  auto length = [&] {
    switch (random() % 20) {
      case 0: return static_cast<std::size_t>(random() % 20'000);  // overflow chains
      case 1: return static_cast<std::size_t>(980 + random() % 60);  // around the index local limit
      default: return static_cast<std::size_t>(random() % 24);
    }
  };
  // Columns 1, 2 and 3 (mod 4) each hold one kind: integers, text and doubles. Columns 0, 4 and so
  // on mix all six kinds, including NULL, blobs and small integers 0 to 4 that repeat often.
  switch (column % 4 == 0 ? random() % 6 : column % 4) {
    case 0: return std::monostate{};
    // Shifting a random 64-bit value by 0 to 63 bits yields integers of every serialised width.
    case 1: return static_cast<std::int64_t>(random()) >> (random() % 64);
    case 2: {
      std::string s(length(), '\0');
      for (char& c : s) c = "aAbB0 _\x7f\xc3\xa9"[random() % 10];
      if (random() % 3 == 0) s.resize(random() % 3);  // many duplicates
      return s;
    }
    // A random 64-bit integer scaled by 2^0 down to 2^-69 gives doubles from huge to fractional,
    // many with magnitudes overlapping the integers.
    case 3: return std::ldexp(static_cast<double>(static_cast<std::int64_t>(random())), -static_cast<int>(random() % 70));
    case 4: {
      Blob b(length());
      for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
      return b;
    }
    default: return static_cast<std::int64_t>(random() % 5);
  }
}

TEST_F(WrittenDatabase, RandomTablesReadBackAndIndexesMatchSqliteOrder) {
  // The fixed seed makes every run build the same tables.
  std::mt19937_64 random(7);
  std::vector<Table> tables;
  std::vector<Index> indexes;
  const std::size_t row_counts[] = {0, 1, 37, 3000, 25'000};
  for (std::size_t t = 0; t < std::size(row_counts); ++t) {
    const std::size_t columns = 4 + random() % 4;
    Table table;
    table.name = "r" + std::to_string(t);
    // Even-numbered tables make column 0 the integer primary key, and its stored values are forced
    // to NULL below.
    table.rowid_column = t % 2 == 0 ? std::optional<std::size_t>(0) : std::nullopt;
    table.sql = "CREATE TABLE " + table.name + " (";
    for (std::size_t c = 0; c < columns; ++c) {
      table.sql += (c ? ", c" : "c") + std::to_string(c) + (c == 0 && table.rowid_column ? " integer primary key" : "");
    }
    table.sql += ")";
    // Rowids start between -999 and 0 and climb by 1 to 3 per row, keeping them strictly
    // increasing as the writer requires.
    std::int64_t rowid = -static_cast<std::int64_t>(random() % 1000);
    for (std::size_t r = 0; r < row_counts[t]; ++r) {
      rowid += 1 + static_cast<std::int64_t>(random() % 3);
      Row row{rowid, {}};
      // One row in 50 omits its last column.
      const std::size_t present = random() % 50 == 0 ? columns - 1 : columns;  // some short rows
      for (std::size_t c = 0; c < present; ++c) row.values.push_back(random_value(random, c));
      if (table.rowid_column) row.values[0] = std::monostate{};
      table.rows.push_back(std::move(row));
    }
    // The keys are, in order: a text column; an integer column; a two-column key led by column
    // columns − 1, whose kind varies with the width (double, mixed, integer or text); the mixed or
    // rowid column 0 with text; and a double column.
    const std::vector<std::vector<std::size_t>> keys = {{2}, {1}, {columns - 1, 1}, {0, 2}, {3}};
    for (std::size_t k = 0; k < keys.size(); ++k) {
      Index index{table.name + "_ix" + std::to_string(k), table.name, "", keys[k]};
      std::string list;
      for (std::size_t c : keys[k]) list += (list.empty() ? "c" : ", c") + std::to_string(c);
      index.sql = "CREATE INDEX " + index.name + " on " + table.name + " (" + list + ")";
      indexes.push_back(index);
    }
    tables.push_back(std::move(table));
  }
  write_and_check(tables, indexes);
  for (const Table& table : tables) expect_rows_read_back(table);
  for (const Index& index : indexes) {
    std::string list;
    for (std::size_t c : index.columns) list += "c" + std::to_string(c) + ", ";
    // A covering scan of the index returns its entries in stored order; SQLite's own sort must
    // agree with it.
    Rows stored = query("SELECT " + list + "rowid FROM " + index.table + " INDEXED BY " + index.name);
    // NOT INDEXED makes SQLite sort a table scan itself, giving the reference order. rowid is the
    // final tiebreaker, matching the rowid the index entries carry.
    Rows sorted = query("SELECT " + list + "rowid FROM " + index.table + " NOT INDEXED ORDER BY " + list + "rowid");
    EXPECT_EQ(stored, sorted) << index.name;
    // The plan must show a covering index scan; otherwise the first query could have read the
    // table and said nothing about the stored index order.
    Rows plan = query("EXPLAIN QUERY PLAN SELECT " + list + "rowid FROM " + index.table + " INDEXED BY " + index.name);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].back(), text("SCAN " + index.table + " USING COVERING INDEX " + index.name));
  }
  // Over 1000 pages shows the generated data grew well past single-page trees.
  EXPECT_GT(std::filesystem::file_size(path_), 1000 * page_size);
}

}  // namespace sqlite_writer_test
}  // namespace tessalo::core::sqlite_writer
