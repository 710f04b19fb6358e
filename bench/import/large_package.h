// A large Anki package for the benchmarks: notes with one card each and answers spread over
// them, written by the real sqlite3 and zipped with libzip. Made once and reused.
#pragma once

#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "../package_tables.h"

namespace tessalo::bench {

namespace fs = std::filesystem;

// Writes the collection as an sqlite file inside one transaction, opened by the BEGIN at the end
// of the first statement batch and committed after every insert, so rows are not committed one by
// one; journaling and syncing are off since the file is scratch and rebuilt if lost.
inline void make_collection(const fs::path& path, std::int64_t cards, std::int64_t answers) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
           "CREATE TABLE col (id integer primary key, crt integer not null, mod integer not null,"
           " scm integer not null, ver integer not null, dty integer not null, usn integer not null,"
           " ls integer not null, conf text not null, models text not null, decks text not null,"
           " dconf text not null, tags text not null);"
           "INSERT INTO col VALUES (1, 1600000000, 0, 0, 11, 0, 0, 0, '{}',"
           " '{\"1\": {\"name\": \"Basic\", \"flds\": [{\"name\": \"Front\", \"ord\": 0}, {\"name\": \"Back\", \"ord\": 1}]}}',"
           " '{\"1\": {\"name\": \"Default\"}, \"2\": {\"name\": \"Large\"}}', '{}', '{}');"
           "BEGIN;");
  exec(db, kPackageTablesSql);
  // A fixed seed gives the same sequence of random values for the same counts.
  std::mt19937_64 random(3);
  sqlite3_stmt* note = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO notes VALUES (?, ?, 1, 1, -1, 'tag', ?, 0, 0, 0, '')", -1, &note, nullptr);
  sqlite3_stmt* card = nullptr;
  // Both id and nid are `n`, so each note has exactly one card, all in deck 2; due is 0 to 1999,
  // interval 1 to 300 and reps 1 to 40.
  sqlite3_prepare_v2(db, "INSERT INTO cards VALUES (?, ?, 2, 0, 1, -1, 2, 2, ?, ?, 2500, ?, 0, 0, 0, 0, 0, '')",
                     -1, &card, nullptr);
  sqlite3_stmt* review = nullptr;
  // Per answer only the id, card, ease and time vary; the interval, previous interval and factor
  // are the same for every row.
  sqlite3_prepare_v2(db, "INSERT INTO revlog VALUES (?, ?, -1, ?, 10, 5, 2500, ?, 1)", -1, &review, nullptr);
  for (std::int64_t n = 1; n <= cards; ++n) {
    // Appended piece by piece: GCC 12 at -O3 misreads `"literal" + std::string` as an overlapping copy.
    std::string guid = "g";
    guid += std::to_string(n);
    std::string fields = "front ";
    fields += std::to_string(n);
    fields += "\x1f" "back ";
    fields += std::to_string(random() % 100000);
    sqlite3_bind_int64(note, 1, n);
    // SQLITE_TRANSIENT makes sqlite copy the text, since `guid` and `fields` are destroyed at the
    // end of each pass.
    sqlite3_bind_text(note, 2, guid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(note, 3, fields.c_str(), static_cast<int>(fields.size()), SQLITE_TRANSIENT);
    sqlite3_step(note);
    // Reset lets the same statement run again; every parameter is rebound on the next pass.
    sqlite3_reset(note);
    sqlite3_bind_int64(card, 1, n);
    sqlite3_bind_int64(card, 2, n);
    sqlite3_bind_int64(card, 3, static_cast<std::int64_t>(random() % 2000));
    sqlite3_bind_int64(card, 4, static_cast<std::int64_t>(1 + random() % 300));
    sqlite3_bind_int64(card, 5, static_cast<std::int64_t>(1 + random() % 40));
    sqlite3_step(card);
    sqlite3_reset(card);
  }
  // Each answer id adds 1 to 20,000 ms to the last, so ids strictly increase and never collide as
  // revlog keys; 3,000,000 answers span about 30,000,000,000 ms.
  std::int64_t at_ms = 1'600'000'000'000;
  for (std::int64_t n = 0; n < answers; ++n) {
    at_ms += static_cast<std::int64_t>(1 + random() % 20'000);
    sqlite3_bind_int64(review, 1, at_ms);
    // Card ids are drawn from 1 to `cards`, so every answer refers to an existing card; by default
    // about 30 answers fall on each card.
    sqlite3_bind_int64(review, 2, 1 + static_cast<std::int64_t>(random() % cards));
    sqlite3_bind_int64(review, 3, static_cast<std::int64_t>(1 + random() % 4));
    sqlite3_bind_int64(review, 4, static_cast<std::int64_t>(random() % 60'000));
    sqlite3_step(review);
    sqlite3_reset(review);
  }
  sqlite3_finalize(note);
  sqlite3_finalize(card);
  sqlite3_finalize(review);
  exec(db, "COMMIT;");
  sqlite3_close(db);
}

// The package, made once into the temporary folder and reused: the collection stored
// uncompressed as "collection.anki2". `extension` is "apkg" or "colpkg".
inline fs::path package(std::int64_t cards, std::int64_t answers, const std::string& extension = "apkg") {
  std::string name = "tessalo-bench-import-";
  name += std::to_string(cards);
  name += '-';
  name += std::to_string(answers);
  name += "-v1.";
  name += extension;
  const fs::path path = fs::temp_directory_path() / name;
  // The name depends only on the counts and extension, so an existing file is reused without
  // reading its contents.
  if (fs::exists(path)) return path;
  // The process id keeps two builds of the same package in different scratch files; the finished
  // archive is renamed into place, so the final name never shows a half-written package.
  const fs::path collection = path.string() + ".collection-" + std::to_string(::getpid());
  const fs::path making = path.string() + ".making-" + std::to_string(::getpid());
  make_collection(collection, cards, answers);
  int error = 0;
  zip_t* archive = zip_open(making.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // The source file is read when the archive is closed, which is why the collection is removed
  // only after `zip_close`.
  zip_source_t* source = zip_source_file(archive, collection.c_str(), 0, -1);
  const zip_int64_t index = zip_file_add(archive, "collection.anki2", source, ZIP_FL_OVERWRITE);
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  // The media entry is the two bytes of an empty JSON object.
  zip_source_t* media = zip_source_buffer(archive, "{}", 2, 0);
  zip_file_add(archive, "media", media, ZIP_FL_OVERWRITE);
  // A failed close throws before the rename, leaving the scratch files behind.
  if (zip_close(archive) != 0) throw std::runtime_error("could not write the package");
  fs::remove(collection);
  fs::rename(making, path);
  return path;
}

}  // namespace tessalo::bench
