// JSON inside a package is outside input: nesting of any depth, and values of the wrong kind where
// a name belongs, are read or refused, never a crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <zstd.h>

#include "anki.h"

namespace tessalo::core::anki {
namespace anki_json_test {

namespace fs = std::filesystem;

// Far past the most that is read, a hundred levels, so the texts holding it must be refused whole.
constexpr std::size_t deep = 100'000;

// An array nested `depth` levels deep: [[[...]]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A collection made by the real sqlite3 with one col row holding these texts, and optionally the
// decks and fields tables of newer collections.
Collection collection_with(const std::string& decks, const std::string& models, bool with_tables = false) {
  // The process id and test name keep concurrent runs and tests on separate files; a leftover from
  // an earlier run is removed first.
  const fs::path path = fs::temp_directory_path() /
                        ("tessalo-anki-json-" + std::to_string(::getpid()) + "-" +
                         testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite");
  fs::remove(path);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string schema =
      "CREATE TABLE col (id integer primary key, crt integer, ver integer, decks text, models text);";
  // Deck 5 and one field of note type 9 exist only in these tables, so finding them shows a
  // refused col text fell back to the tables.
  if (with_tables) {
    schema += "CREATE TABLE decks (id integer primary key, name text);"
              "INSERT INTO decks VALUES (5, 'From the table');"
              "CREATE TABLE fields (ntid integer, ord integer, name text);"
              "INSERT INTO fields VALUES (9, 0, 'Front');";
  }
  EXPECT_EQ(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_stmt* insert = nullptr;
  // Binding keeps any JSON, quotes included, unchanged; SQLITE_STATIC holds because decks and
  // models outlive the step.
  sqlite3_prepare_v2(db, "INSERT INTO col VALUES (1, 0, 11, ?, ?)", -1, &insert, nullptr);
  sqlite3_bind_text(insert, 1, decks.data(), static_cast<int>(decks.size()), SQLITE_STATIC);
  sqlite3_bind_text(insert, 2, models.data(), static_cast<int>(models.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(db);

  // The database is handed over as a descriptor. On failure the error message is reported and an
  // empty Collection returned, so callers can still inspect it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  auto collection = read_collection(fd);
  ::close(fd);
  fs::remove(path);
  EXPECT_TRUE(collection) << collection.error().message;
  return collection ? *collection : Collection{};
}

std::vector<std::string> deck_names(const Collection& collection) {
  std::vector<std::string> names;
  for (const Deck& deck : collection.decks) names.push_back(deck.name);
  return names;
}

// One bad name refuses the whole decks text, not just that deck, so without the tables no deck at
// all is read.
TEST(AnkiJson, DeeplyNestedDeckNameRefusesTheDecksText) {
  const std::string decks = R"({"1": {"name": )" + nested(deep) + "}}";
  EXPECT_TRUE(collection_with(decks, "").decks.empty());
  // Refused like any unreadable decks text: the decks table takes over.
  EXPECT_EQ(deck_names(collection_with(decks, "", true)), (std::vector<std::string>{"From the table"}));
}

// Depth is checked in every value, including ones never used, so the readable name beside it is
// lost too.
TEST(AnkiJson, DeepNestingAnywhereInTheDecksTextRefusesIt) {
  const std::string decks = R"({"1": {"name": "Kept?", "conf": )" + nested(deep) + "}}";
  EXPECT_EQ(deck_names(collection_with(decks, "", true)), (std::vector<std::string>{"From the table"}));
}

// The same refusal for the models text: the fields table then supplies the one field name.
TEST(AnkiJson, DeeplyNestedFieldNameRefusesTheModelsText) {
  const std::string models = R"({"9": {"flds": [{"ord": 0, "name": )" + nested(deep) + "}]}}";
  EXPECT_TRUE(collection_with("", models).note_types.empty());
  const Collection from_table = collection_with("", models, true);
  ASSERT_EQ(from_table.note_types.size(), 1u);
  EXPECT_EQ(from_table.note_types[0].field_names, (std::vector<std::string>{"Front"}));
}

// An object, an array or null in place of a name gives an empty name, while a number keeps its
// text. Field names are ordered by ord, so the ord-0 field comes first.
TEST(AnkiJson, ContainerWhereANameBelongsIsAMissingName) {
  const Collection collection = collection_with(
      R"({"1": {"name": {"a": [1]}}, "2": {"name": ["x"]}, "3": {"name": 7}, "4": {"name": null}})",
      R"({"9": {"flds": [{"ord": 1, "name": [[2]]}, {"ord": 0, "name": "Front"}]}})");
  EXPECT_EQ(deck_names(collection), (std::vector<std::string>{"", "", "7", ""}));
  ASSERT_EQ(collection.note_types.size(), 1u);
  EXPECT_EQ(collection.note_types[0].field_names, (std::vector<std::string>{"Front", ""}));
}

// The outer object and the deck entry count as levels: 98 arrays inside make a hundred and are
// read, 99 make a hundred and one and refuse the text.
TEST(AnkiJson, NestingUpToAHundredLevelsIsRead) {
  // Ninety-eight levels below the deck entry, a hundred in all.
  const std::string decks = R"({"1": {"name": "Deep", "conf": )" + nested(98) + "}}";
  EXPECT_EQ(deck_names(collection_with(decks, "")), (std::vector<std::string>{"Deep"}));
  const std::string deeper = R"({"1": {"name": "Deep", "conf": )" + nested(99) + "}}";
  EXPECT_TRUE(collection_with(deeper, "").decks.empty());
}

// Compresses at level 3 into a buffer of the worst-case size, then trims it to the bytes written,
// giving one complete frame.
std::vector<std::uint8_t> zstd_frame(const std::string& text) {
  std::vector<std::uint8_t> frame(ZSTD_compressBound(text.size()));
  const std::size_t size = ZSTD_compress(frame.data(), frame.size(), text.data(), text.size(), 3);
  EXPECT_FALSE(ZSTD_isError(size));
  frame.resize(size);
  return frame;
}

// Deep nesting is refused whether the map is plain or compressed. A map must also be an object of
// scalar values: one object or array value makes the whole map unreadable.
TEST(AnkiJson, MediaMapWithDeepNestingOrAContainerValueIsUnreadable) {
  const std::string deep_value = R"({"0": "a.jpg", "1": )" + nested(deep) + "}";
  EXPECT_FALSE(parse_media_map(bytes_of(deep_value)));
  EXPECT_FALSE(parse_media_map(zstd_frame(deep_value)));
  EXPECT_FALSE(parse_media_map(bytes_of(nested(deep))));
  EXPECT_FALSE(parse_media_map(bytes_of(R"({"0": "a.jpg", "1": {"name": "b.jpg"}})")));
  EXPECT_FALSE(parse_media_map(zstd_frame(R"({"0": ["a.jpg"]})")));
}

}  // namespace anki_json_test
}  // namespace tessalo::core::anki
