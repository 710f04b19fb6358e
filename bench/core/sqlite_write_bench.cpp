// Writing a 100,000-row table with text fields and three indexes: the engine's own SQLite writer
// against the SQLite library inserting the same rows in one transaction. Each iteration runs both
// and reports their times, file sizes and ratios (writer / SQLite; below 1 means the writer wins).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "sqlite_writer.h"

namespace tessalo::core::sqlite_writer {
namespace sqlite_write_bench {

constexpr std::size_t row_count = 100'000;
constexpr const char* table_sql =
    "CREATE TABLE notes (id integer primary key, guid text not null, mid integer not null, "
    "mod integer not null, usn integer not null, tags text not null, flds text not null, "
    "sfld text not null, csum integer not null)";
// Each entry names an index, its table and its CREATE statement; the braces hold column positions
// counted from id at 0, so in table_sql 4 is usn, 8 is csum and 7 is sfld.
const std::vector<Index> indexes = {
    {"ix_notes_usn", "notes", "CREATE INDEX ix_notes_usn on notes (usn)", {4}},
    {"ix_notes_csum", "notes", "CREATE INDEX ix_notes_csum on notes (csum)", {8}},
    {"ix_notes_sfld", "notes", "CREATE INDEX ix_notes_sfld on notes (sfld)", {7}},
};

// Joins count words with single spaces, so a count of 0 gives an empty string; the vocabulary
// mixes markup and a word with non-ASCII bytes.
std::string words(std::mt19937_64& random, std::size_t count) {
  static constexpr const char* vocabulary[] = {"hablar", "comer", "vivir", "la casa", "el perro", "rojo",
                                               "<b>bold</b>", "caf\xC3\xA9", "tomorrow", "yesterday"};
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += vocabulary[random() % std::size(vocabulary)];
  }
  return out;
}

Table notes_table() {
  // A fixed seed, so each call builds the same rows.
  std::mt19937_64 random(1);
  Table table{0, "notes", table_sql, {}};
  table.rows.reserve(row_count);
  for (std::size_t i = 0; i < row_count; ++i) {
    // Rowids start at 1,600,000,000,000 and step by 7, so they rise strictly; the mod column is id
    // / 1000.
    const auto id = static_cast<std::int64_t>(1'600'000'000'000 + i * 7);
    std::string front = words(random, 2 + random() % 4);
    std::string flds = front + "\x1f" + words(random, 5 + random() % 30);
    // Position 0 is std::monostate because the integer primary key comes from rowid: write_sqlite
    // binds row.rowid and never reads values[0].
    table.rows.push_back({id,
                          {std::monostate{}, "ts:" + std::to_string(random()), std::int64_t{1'450'000'000'001},
                           id / 1000, std::int64_t{-1}, std::string(random() % 3 ? "" : " verbs "), flds, front,
                           static_cast<std::int64_t>(random() % 4'000'000'000)}});
  }
  return table;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The timing covers creating and closing the file; "w+b" truncates the file left by the previous
// iteration.
double write_ours(const std::vector<Table>& tables, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* file = std::fopen(path.c_str(), "w+b");
  if (file == nullptr) throw std::runtime_error("cannot create " + path);
  auto written = write(file, tables, indexes);
  std::fclose(file);
  if (!written) throw std::runtime_error(written.error().message);
  return seconds_since(start);
}

// SQLITE_DONE also counts as success, since sqlite3_step returns it for a completed insert.
void check(sqlite3* db, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

// Neither side syncs to disk: the writer never does, so SQLite runs with synchronous=OFF.
double write_sqlite(const Table& table, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  check(db, sqlite3_open(path.c_str(), &db));
  // The page size is set before the first table exists, because SQLite applies it only to an empty
  // database.
  check(db, sqlite3_exec(db, "PRAGMA page_size=4096; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr));
  check(db, sqlite3_exec(db, table.sql.c_str(), nullptr, nullptr, nullptr));
  // The indexes exist before any row, so SQLite updates all three during each insert.
  for (const Index& index : indexes) check(db, sqlite3_exec(db, index.sql.c_str(), nullptr, nullptr, nullptr));
  check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
  sqlite3_stmt* insert = nullptr;
  check(db, sqlite3_prepare_v2(db, "INSERT INTO notes VALUES (?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr));
  for (const Row& row : table.rows) {
    sqlite3_bind_int64(insert, 1, row.rowid);
    for (int column = 1; column < 9; ++column) {
      const Value& value = row.values[static_cast<std::size_t>(column)];
      if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_STATIC is enough because the strings live in table.rows, which outlives the
        // statement.
        sqlite3_bind_text(insert, column + 1, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
      } else {
        // Any value that is not a string is read as an integer; std::get throws if it holds
        // something else.
        sqlite3_bind_int64(insert, column + 1, std::get<std::int64_t>(value));
      }
    }
    check(db, sqlite3_step(insert));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  return seconds_since(start);
}

void BM_SqliteWrite100kRowsThreeIndexes(benchmark::State& state) {
  const std::vector<Table> tables = {notes_table()};
  // The folder name carries the process id, so parallel runs do not share files.
  const auto folder = std::filesystem::temp_directory_path() / ("tessalo-sqlite-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string ours = (folder / "tessalo.db").string(), theirs = (folder / "sqlite.db").string();
  double ours_total = 0, theirs_total = 0;
  for (auto _ : state) {
    // Only SQLite's file is removed first, since sqlite3_open would reopen an existing database
    // and CREATE TABLE would then fail; our writer truncates its own file.
    std::filesystem::remove(theirs);
    const double ours_seconds = write_ours(tables, ours);
    theirs_total += write_sqlite(tables[0], theirs);
    ours_total += ours_seconds;
    state.SetIterationTime(ours_seconds);
  }
  const double iterations = static_cast<double>(state.iterations());
  // The sizes come from the last iteration's files, which remain until remove_all below.
  const auto ours_size = static_cast<double>(std::filesystem::file_size(ours));
  const auto theirs_size = static_cast<double>(std::filesystem::file_size(theirs));
  state.counters["tessalo_ms"] = 1000 * ours_total / iterations;
  state.counters["sqlite3_ms"] = 1000 * theirs_total / iterations;
  // Below 1 means our writer took less total time than SQLite.
  state.counters["time_ratio"] = ours_total / theirs_total;
  state.counters["tessalo_MiB"] = ours_size / (1 << 20);
  state.counters["sqlite3_MiB"] = theirs_size / (1 << 20);
  state.counters["size_ratio"] = ours_size / theirs_size;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SqliteWrite100kRowsThreeIndexes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace sqlite_write_bench
}  // namespace tessalo::core::sqlite_writer
