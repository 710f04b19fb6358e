// Reading every row of a collection of about 100 MB with our reader and with libsqlite3, which
// hands back the same values; prints both times and their ratio (ours / sqlite3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "sqlite.h"
#include "../package_tables.h"

namespace tessalo::core {
namespace sqlite_read_bench {

namespace fs = std::filesystem;

// Both readers walk these three tables in this order, so their row counts can be set against each
// other.
constexpr const char* tables[] = {"notes", "cards", "revlog"};

// A collection shaped like a large real one: long note texts (some spilling onto overflow
// pages), many cards and a long review log. Made once and kept in the temporary folder.
fs::path collection() {
  // The name is fixed rather than per process, so every run after the first reuses this file; an
  // existing file is returned as it stands, without checking its contents.
  const fs::path path = fs::temp_directory_path() / "tessalo-bench-collection-v2.sqlite";
  if (fs::exists(path)) return path;
  // The collection is built under a name carrying this process id and renamed only once complete,
  // so the check above never finds a half-written file, and two processes building at once write
  // separate files.
  const fs::path making = path.string() + ".making-" + std::to_string(::getpid());
  sqlite3* db = nullptr;
  sqlite3_open(making.c_str(), &db);
  // Journal and syncing are off and all inserts share one transaction, which only speeds up the
  // one-time build; the benchmark only reads the file afterwards.
  exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
           "BEGIN;");
  exec(db, kPackageTablesSql);
  // A fixed seed, so every build produces the same texts and numbers.
  std::mt19937_64 random(7);
  // Random lowercase letters of the given length; it draws from the shared generator, so the order
  // of calls decides the contents.
  const auto text = [&](std::size_t length) {
    std::string s(length, ' ');
    for (char& c : s) c = static_cast<char>('a' + random() % 26);
    return s;
  };
  sqlite3_stmt* note = nullptr;
  // Only id, guid and the fields text are bound; the other columns are constants in the statement.
  sqlite3_prepare_v2(db, "INSERT INTO notes VALUES (?, ?, 1700000000000, 1, -1, ' tag ', ?, 0, 0, 0, '')",
                     -1, &note, nullptr);
  sqlite3_stmt* card = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO cards VALUES (?, ?, 1, ?, 1, -1, 2, 2, ?, ?, 2500, ?, 0, 0, 0, 0, 0, '')",
                     -1, &card, nullptr);
  sqlite3_stmt* review = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO revlog VALUES (?, ?, -1, ?, 10, 5, 2500, ?, 1)", -1, &review, nullptr);
  std::int64_t review_id = 1'600'000'000'000;
  for (std::int64_t n = 1; n <= 85'000; ++n) {
    // Every 50th note gets a 6,000-letter first field and the rest get 300 to 799 letters (300 +
    // random() % 500), followed by a 0x1f byte and a 100-letter second field.
    const std::string fields = text(n % 50 == 0 ? 6000 : 300 + random() % 500) + "\x1f" + text(100);
    sqlite3_bind_int64(note, 1, n);
    const std::string guid = text(10);
    // SQLITE_TRANSIENT makes libsqlite3 take its own copy of the bytes, so the bound value does
    // not depend on these strings outliving the call.
    sqlite3_bind_text(note, 2, guid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(note, 3, fields.c_str(), static_cast<int>(fields.size()), SQLITE_TRANSIENT);
    sqlite3_step(note);
    // Reset lets the same statement run again for the next note; libsqlite3 keeps bindings across
    // a reset, and every placeholder is rebound anyway.
    sqlite3_reset(note);
    for (int ord = 0; ord < 2; ++ord) {
      // Each note gets two cards with ids 2n and 2n+1, so the ids of different notes never
      // collide: note 3 gives cards 6 and 7.
      const std::int64_t card_id = n * 2 + ord;
      sqlite3_bind_int64(card, 1, card_id);
      sqlite3_bind_int64(card, 2, n);
      sqlite3_bind_int64(card, 3, ord);
      sqlite3_bind_int64(card, 4, static_cast<std::int64_t>(random() % 2000));
      sqlite3_bind_int64(card, 5, static_cast<std::int64_t>(random() % 300));
      sqlite3_bind_int64(card, 6, static_cast<std::int64_t>(random() % 40));
      sqlite3_step(card);
      sqlite3_reset(card);
      // Four answers per card, so the build attempts 85,000 notes, 170,000 cards and 680,000
      // answers; each answer id rises from the last by a random step.
      for (int r = 0; r < 4; ++r) {
        review_id += static_cast<std::int64_t>(random() % 100'000);
        sqlite3_bind_int64(review, 1, review_id);
        sqlite3_bind_int64(review, 2, card_id);
        sqlite3_bind_int64(review, 3, static_cast<std::int64_t>(1 + random() % 4));
        sqlite3_bind_int64(review, 4, static_cast<std::int64_t>(random() % 60'000));
        sqlite3_step(review);
        sqlite3_reset(review);
      }
    }
  }
  sqlite3_finalize(note);
  sqlite3_finalize(card);
  sqlite3_finalize(review);
  // Ends the transaction opened by the BEGIN above.
  exec(db, "COMMIT;");
  sqlite3_close(db);
  fs::rename(making, path);
  return path;
}

// Opens the file itself and hands the descriptor to sqlite::Database::open; an error from opening,
// listing tables or walking rows is thrown as std::runtime_error.
std::size_t read_with_ours(const fs::path& path) {
  auto database = sqlite::Database::open(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!database) throw std::runtime_error(database.error().message);
  auto found = database->tables();
  if (!found) throw std::runtime_error(found.error().message);
  std::size_t rows = 0;
  // Looping over the wanted names on the outside keeps the table order of read_with_sqlite3;
  // DoNotOptimize on each row stops the compiler from dropping the reading.
  for (const char* name : tables) {
    for (const sqlite::Table& table : *found) {
      if (table.name != name) continue;
      auto failure = database->each_row(table, [&](sqlite::Row&& row) {
        benchmark::DoNotOptimize(row.data());
        ++rows;
      });
      if (failure) throw std::runtime_error(failure->message);
    }
  }
  return rows;
}

// The same values as our reader hands back, built from libsqlite3's columns.
std::size_t read_with_sqlite3(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::size_t rows = 0;
  for (const char* name : tables) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + name).c_str(), -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // Each row is rebuilt as a sqlite::Row of owned strings and byte vectors, so both readers
      // pay for the same copies.
      sqlite::Row row(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        auto& value = row[static_cast<std::size_t>(c)].data;
        switch (sqlite3_column_type(statement, c)) {
          case SQLITE_INTEGER: value = static_cast<std::int64_t>(sqlite3_column_int64(statement, c)); break;
          case SQLITE_FLOAT: value = sqlite3_column_double(statement, c); break;
          case SQLITE_TEXT:
            value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
            break;
          case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, c));
            value = std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, c));
            break;
          }
          // A NULL column leaves the value as the Row constructor made it.
          default: break;
        }
      }
      benchmark::DoNotOptimize(row.data());
      ++rows;
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// Wall time of a single call of read, with its row count stored in rows; steady_clock is
// unaffected by changes to the system clock.
double seconds(const std::function<std::size_t()>& read, std::size_t& rows) {
  const auto start = std::chrono::steady_clock::now();
  rows = read();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadEveryRowOursVersusSqlite3(benchmark::State& state) {
  const fs::path path = collection();
  double ours_total = 0, theirs_total = 0;
  std::size_t ours_rows = 0, theirs_rows = 0;
  for (auto _ : state) {
    // Both readers run in every iteration, but only our time becomes the iteration time under
    // UseManualTime; the sqlite3 time only feeds its total.
    const double ours = seconds([&] { return read_with_ours(path); }, ours_rows);
    const double theirs = seconds([&] { return read_with_sqlite3(path); }, theirs_rows);
    state.SetIterationTime(ours);
    ours_total += ours;
    theirs_total += theirs;
  }
  // The counts come from the last iteration only; a mismatch marks the run as failed, but the
  // counters below are still filled.
  if (ours_rows != theirs_rows) state.SkipWithError("the readers disagree on the number of rows");
  const double runs = static_cast<double>(state.iterations());
  state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  state.counters["rows"] = static_cast<double>(ours_rows);
  state.counters["ours_s"] = ours_total / runs;
  state.counters["sqlite3_s"] = theirs_total / runs;
  // A ratio of totals, not a mean of per-run ratios: ours at 1.2 s and 0.8 s against 1.0 s twice
  // gives 2.0 / 2.0 = 1.00.
  state.counters["ratio"] = ours_total / theirs_total;
  std::printf("sqlite read: %zu rows of %.0f MB, ours %.3f s, sqlite3 %.3f s, ratio %.2f\n", ours_rows,
              static_cast<double>(fs::file_size(path)) / 1e6, ours_total / runs, theirs_total / runs,
              ours_total / theirs_total);
}
// Three iterations, each timed through SetIterationTime.
BENCHMARK(BM_ReadEveryRowOursVersusSqlite3)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace sqlite_read_bench
}  // namespace tessalo::core
