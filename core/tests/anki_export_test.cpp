/*
 * Runs the full export on a fixture collection read from test data, then inspects the written
 * package with outside tools: unzip, a Python zip listing, SQLite queries, an optional separate
 * reader, and the project's own package reader. ExportTest::export_package opens the database and
 * archive files, hands them to anki_export::export_package and records their paths. extracted then
 * pulls collection.anki2 back out for the database checks. The expected notes, cards and reviews
 * are written out by hand and compared row by row, with deck and model ids mapped back to names so
 * hashed ids need not be spelled out. Further tests cover an empty collection, media ordering, an
 * unknown deck, and write failures.
 */
#include "anki_export.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "anki.h"
#include "digest.h"
#include "package_tools.h"
#include "build_paths.h"

namespace tessalo::core {
namespace anki_export_test {

using nlohmann::json;
using testing_tools::sqlite_rows;

// Turns raw bytes into lowercase hex, the form in which the zip listing reports member contents.
std::string hex(std::string_view bytes) {
  return hex_lower(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A parse failure is recorded as a test failure with its message, and an empty Source is returned,
// so later checks fail instead of crashing.
Source fixture_source() {
  auto source =
      Source::from_json(read_text(std::filesystem::path(tessalo_core_test_data) / "anki_export/collection.json"));
  EXPECT_TRUE(source) << source.error();
  return source ? *source : Source{};
}

// Media held in memory; an id without bytes is a file the store no longer has.
class MemoryMedia : public MediaSource {
 public:
  // Keyed with std::less<> so that string_view ids can be looked up without building a string.
  std::map<std::string, std::string, std::less<>> files;
  std::optional<std::string> failing;  // an id whose stream breaks after a few bytes

  std::unique_ptr<MediaStream> open(std::string_view id) override {
    auto found = files.find(id);
    if (found == files.end()) return nullptr;
    // Only the stream for the failing id is built to break.
    return std::make_unique<Stream>(found->second, failing && *failing == id);
  }

 private:
  class Stream : public MediaStream {
   public:
    Stream(std::string bytes, bool breaks) : bytes_(std::move(bytes)), breaks_(breaks) {}
    Expected<std::size_t, std::string> read(std::span<std::uint8_t> into) override {
      // A breaking stream hands out at most 4 bytes on its first read and fails every read after
      // that, so the error arrives after part of the file has already been delivered.
      if (breaks_ && at_ > 0) return Unexpected(std::string("the picture could not be read"));
      // A normal stream returns as much as fits. Once at_ reaches the end the count is 0, which
      // marks end of file.
      const std::size_t count = std::min<std::size_t>({into.size(), bytes_.size() - at_, breaks_ ? 4 : into.size()});
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
      at_ += count;
      return count;
    }

   private:
    std::string bytes_;
    bool breaks_;
    std::size_t at_ = 0;
  };
};

// The PNG is 8 signature bytes plus 40, so 48 bytes; the JPEG is 4 + 25 = 29 and the dog picture
// is 8 + 3 = 11. The listing compares whole contents and the separate reader compares these sizes.
const std::string png_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');
const std::string jpeg_bytes = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(25, 'j');
const std::string dog_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "dog";

MemoryMedia fixture_media() {
  MemoryMedia media;
  // The note that uses "m-gone" still refers to "tessalo-m-gone.png", while the archive checks
  // expect media members only under "0", "2" and "3".
  media.files = {{"m-png", png_bytes}, {"m-jpg", jpeg_bytes}, {"m-dog", dog_bytes}};  // "m-gone" is missing
  return media;
}

// Each test gets a fresh folder, and the paths of the last export are kept so checks can reopen
// the package or measure the files.
class ExportTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_tools::fresh_test_folder("tessalo-anki-export"); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  Expected<AnkiExportSummary, anki_export::Error> export_package(const Source& source,
                                                                 const std::optional<std::string>& deck_id,
                                                                 MediaSource& media, const std::string& name) {
    package_ = folder_ / (name + ".apkg");
    database_ = folder_ / (name + ".anki2");
    // "w+b" truncates, so a name reused within one test starts empty. Both File handles are moved
    // into the export.
    anki_export::File database(std::fopen(database_.c_str(), "w+b"));
    anki_export::File archive(std::fopen(package_.c_str(), "w+b"));
    EXPECT_TRUE(database && archive);
    return anki_export::export_package(source, deck_id, media, std::move(database), std::move(archive));
  }

  // The collection database taken out of the package with the unzip tool.
  std::filesystem::path extracted() {
    // Named after the package stem, so the whole-collection run and the deck run in one test keep
    // separate extracted copies.
    const std::filesystem::path out = folder_ / (package_.stem().string() + "-extracted.anki2");
    EXPECT_TRUE(testing_tools::unzip_member(package_, "collection.anki2", out));
    return out;
  }

  std::filesystem::path folder_;
  std::filesystem::path package_;
  std::filesystem::path database_;
};

// --- What the fixture collection must become, worked out by hand from the source document. ---

std::string box(const char* left, const char* top, const char* width, const char* height, bool own) {
  // Each box is an absolutely placed div, measured in percent of the picture. A box that the note
  // owns is drawn in the dark color, and any other box in the gray.
  return std::string("<div style=\"position:absolute;left:") + left + "%;top:" + top + "%;width:" + width +
         "%;height:" + height + "%;background:" + (own ? "#111827" : "#6b7280") + "\"></div>";
}

// Places the boxes in a relatively positioned container around the sniffed PNG's file name, so
// that their percentages line up with the image.
std::string picture(const std::string& boxes) {
  return "<div style=\"position:relative;display:inline-block;max-width:100%\"><img src=\"tessalo-m-png.png\" "
         "style=\"display:block;max-width:100%\">" +
         boxes + "</div>";
}

// One expected note row. model is the note type's name, which is matched through the models JSON
// rather than by id, and sort_field is also the input to the checksum.
struct ExpectedNote {
  std::string guid;
  std::string model;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string tags;
  std::int64_t mod;
  std::string sort_field;
};

const std::vector<ExpectedNote>& expected_notes() {
  // The picture note becomes two notes, ":1" and ":2", one for each of its first two boxes. Each
  // front shows that note's own box dark among the others, and each back leaves that box out and
  // adds the note text. The full-size third box is never owned. "Ab12" keeps its guid, its type
  // name and its own image name "dog.png".
  static const std::vector<ExpectedNote> notes = {
      {"ts:n-basic",
       "Basic (Tessalo)",
       {{"Front", "<b>bonjour</b>"}, {"Back", "hello<br>hi"}},
       " greet fr ",
       1699000050,
       "bonjour"},
      {"ts:n-pic:1",
       "Basic (Tessalo)",
       {{"Front", picture(box("10", "20", "30", "40", true) + box("50", "50", "12.5", "33.333", false) +
                          box("0", "0", "100", "100", false))},
        {"Back", picture(box("50", "50", "12.5", "33.333", false) + box("0", "0", "100", "100", false)) + "<br>note"}},
       "",
       1699000100,
       ""},
      {"ts:n-pic:2",
       "Basic (Tessalo)",
       {{"Front", picture(box("10", "20", "30", "40", false) + box("50", "50", "12.5", "33.333", true) +
                          box("0", "0", "100", "100", false))},
        {"Back", picture(box("10", "20", "30", "40", false) + box("0", "0", "100", "100", false)) + "<br>note"}},
       "",
       1699000100,
       ""},
      {"ts:n-gone",
       "Basic (Tessalo)",
       {{"Front", "gone<br><img src=\"tessalo-m-gone.png\">"}, {"Back", "lost"}},
       "",
       1699000200,
       "gone"},
      {"ts:n-rev",
       "Basic and reversed card (Tessalo, with pronunciation)",
       {{"Front", "aller"}, {"Back", "to go"}, {"Pronunciation", "a.le"}},
       "",
       1699000300,
       "aller"},
      {"ts:n-cloze",
       "Cloze (Tessalo)",
       {{"Text", "{{c1::Paris}} is in {{c3::France}}"}, {"Back Extra", "geo"}},
       "",
       1699000400,
       "{{c1::Paris}} is in {{c3::France}}"},
      {"ts:n-img",
       "Basic (Tessalo)",
       {{"Front", "cat"}, {"Back", "chat<br><img src=\"tessalo-m-jpg.jpg\">"}},
       "",
       1699000500,
       "cat"},
      {"Ab12", "Basic-xyz", {{"Front", "<b>Hund</b>"}, {"Back", "dog <img src=\"dog.png\">"}}, "", 1699000600, "Hund"},
      {"ts:n-other", "Basic (Tessalo)", {{"Front", "x"}, {"Back", "y"}}, "", 1699000700, "x"},
  };
  return notes;
}

// One expected card, with its deck given by full name and its scheduling columns in the order of
// the cards table.
struct ExpectedCard {
  std::string guid;
  std::int64_t ord;
  std::string deck;
  std::int64_t mod, type, queue, due, ivl, factor, reps, lapses;
};

constexpr const char* french = "Languages::French";
constexpr const char* verbs = "Languages::French::Verbs";

// In card id order. The collection starts on 2023-11-02 at 04:00 local time (UTC+1).
const std::vector<ExpectedCard>& expected_cards() {
  // New cards have type 0 and queue 0, and their due values count up 1 to 7 as positions. Reviewed
  // cards have type 2 and queue 2, with due as a day number.
  static const std::vector<ExpectedCard> cards = {
      {"ts:n-basic", 0, french, 1699000000, 2, 2, 22, 10, 2500, 2, 0},  // two Goods 10 days apart
      {"ts:n-pic:1", 0, french, 1699000100, 0, 0, 1, 0, 0, 0, 0},
      {"ts:n-pic:2", 0, french, 1699000100, 0, 0, 2, 0, 0, 0, 0},
      {"ts:n-gone", 0, french, 1699000200, 0, 0, 3, 0, 0, 0, 0},
      {"ts:n-rev", 0, verbs, 1699000300, 0, 0, 4, 0, 0, 0, 0},
      {"ts:n-rev", 1, verbs, 1699000300, 2, 2, 11, 4, 2350, 3, 1},   // from its (later) seed
      {"ts:n-cloze", 0, verbs, 1699000400, 2, 2, 4, 1, 2500, 1, 0},  // one Again: not a lapse
      {"ts:n-cloze", 2, verbs, 1699000400, 0, -1, 5, 0, 0, 0, 0},    // suspended, but its deletion exists
      {"ts:n-img", 0, verbs, 1699000500, 0, 0, 6, 0, 0, 0, 0},
      {"Ab12", 0, french, 1699000650, 0, 0, 7, 0, 0, 0, 0},
      {"ts:n-other", 0, "Other", 1699000700, 2, 2, 5, 1, 2500, 1, 0},  // its own deck is unknown
  };
  return cards;
}

// One expected review row; factor is left out because every exported review is expected to have
// 2500.
struct ExpectedReview {
  std::int64_t id;
  std::string guid;
  std::int64_t ord, ease, ivl, last_ivl, time, type;
};

const std::vector<ExpectedReview>& expected_reviews() {
  // Ids are millisecond stamps in ascending order. ts:n-basic's first review has type 0 and
  // last_ivl 0, and its second has type 1 and carries the earlier interval of 10.
  static const std::vector<ExpectedReview> reviews = {
      {1699100000000, "ts:n-basic", 0, 3, 10, 0, 5000, 0},
      {1699200000000, "ts:n-cloze", 0, 1, 1, 0, 7000, 0},
      {1699300000000, "ts:n-other", 0, 3, 1, 0, 3000, 0},
      {1699964000000, "ts:n-basic", 0, 3, 10, 10, 4000, 1},  // the repeated review id is dropped
  };
  return reviews;
}

// Only ts:n-other sits outside deck-fr and its descendants, so a deck export drops its note, card
// and review.
bool in_deck_export(const std::string& guid) { return guid != "ts:n-other"; }

std::string joined_fields(const ExpectedNote& note) {
  std::string text;
  // Fields are joined with the 0x1F unit separator byte, with none before the first field.
  for (std::size_t i = 0; i < note.fields.size(); ++i) text += (i ? "\x1f" : "") + note.fields[i].second;
  return text;
}

const ExpectedNote& note_of(const std::string& guid) {
  for (const ExpectedNote& note : expected_notes()) {
    if (note.guid == guid) return note;
  }
  // Throws instead of returning, so a card that names an unlisted note fails the test loudly.
  throw std::logic_error("no expected note " + guid);
}

// --- The checks. ---

constexpr std::string_view schema_sql[][3] = {
    {"table", "col",
     "CREATE TABLE col (id integer primary key, crt integer not null, mod integer not null,\n"
     "  scm integer not null, ver integer not null, dty integer not null, usn integer not null,\n"
     "  ls integer not null, conf text not null, models text not null, decks text not null,\n"
     "  dconf text not null, tags text not null)"},
    {"table", "notes",
     "CREATE TABLE notes (id integer primary key, guid text not null, mid integer not null,\n"
     "  mod integer not null, usn integer not null, tags text not null, flds text not null,\n"
     "  sfld integer not null, csum integer not null, flags integer not null, data text not null)"},
    {"table", "cards",
     "CREATE TABLE cards (id integer primary key, nid integer not null, did integer not null,\n"
     "  ord integer not null, mod integer not null, usn integer not null, type integer not null,\n"
     "  queue integer not null, due integer not null, ivl integer not null, factor integer not null,\n"
     "  reps integer not null, lapses integer not null, left integer not null, odue integer not null,\n"
     "  odid integer not null, flags integer not null, data text not null)"},
    {"table", "revlog",
     "CREATE TABLE revlog (id integer primary key, cid integer not null, usn integer not null,\n"
     "  ease integer not null, ivl integer not null, lastIvl integer not null,\n"
     "  factor integer not null, time integer not null, type integer not null)"},
    {"table", "graves", "CREATE TABLE graves (usn integer not null, oid integer not null, type integer not null)"},
    {"index", "ix_notes_usn", "CREATE INDEX ix_notes_usn on notes (usn)"},
    {"index", "ix_cards_usn", "CREATE INDEX ix_cards_usn on cards (usn)"},
    {"index", "ix_revlog_usn", "CREATE INDEX ix_revlog_usn on revlog (usn)"},
    {"index", "ix_cards_nid", "CREATE INDEX ix_cards_nid on cards (nid)"},
    {"index", "ix_cards_sched", "CREATE INDEX ix_cards_sched on cards (did, queue, due)"},
    {"index", "ix_revlog_cid", "CREATE INDEX ix_revlog_cid on revlog (cid)"},
    {"index", "ix_notes_csum", "CREATE INDEX ix_notes_csum on notes (csum)"},
};

// The master table is compared with schema_sql in rowid order. SQLite keeps each CREATE
// statement's text as written, so the spacing and line breaks here must match exactly.
void expect_sound_database(const std::filesystem::path& database) {
  EXPECT_EQ(sqlite_rows(database, "PRAGMA integrity_check"), json::parse(R"([{"integrity_check":"ok"}])"));
  json schema = json::array();
  for (const auto& [type, name, sql] : schema_sql) schema.push_back({{"type", type}, {"name", name}, {"sql", sql}});
  EXPECT_EQ(sqlite_rows(database, "SELECT type, name, sql FROM sqlite_master ORDER BY rowid"), schema);
  // The indexes answer queries that use them exactly as a full scan does.
  EXPECT_EQ(sqlite_rows(database, "SELECT count(*) AS n FROM cards INDEXED BY ix_cards_sched WHERE did > 0"),
            sqlite_rows(database, "SELECT count(*) AS n FROM cards NOT INDEXED WHERE did > 0"));
}

// Deck ids are the text keys of the decks JSON in col, so they are parsed back to integers before
// names are looked up.
std::map<std::int64_t, std::string> deck_names(const std::filesystem::path& database) {
  std::map<std::int64_t, std::string> names;
  const json decks = json::parse(sqlite_rows(database, "SELECT decks FROM col")[0]["decks"].get<std::string>());
  for (const auto& [id, deck] : decks.items()) names[std::stoll(id)] = deck["name"];
  return names;
}

void expect_rows_match_source(const std::filesystem::path& database, bool deck_export) {
  // crt is in seconds; the seed check below uses the same moment multiplied by 1000.
  const json col = sqlite_rows(database, "SELECT id, crt, mod, scm, ver, dty, usn, ls, tags FROM col")[0];
  EXPECT_EQ(col, json::parse(R"({"id":1,"crt":1698894000,"mod":1700000000000,"scm":1700000000000,"ver":11,)"
                             R"("dty":0,"usn":0,"ls":0,"tags":"{}"})"));

  std::map<std::int64_t, std::string> models;
  const json model_document =
      json::parse(sqlite_rows(database, "SELECT models FROM col")[0]["models"].get<std::string>());
  // Maps model ids to names so that note rows can be compared by note type name.
  for (const auto& [id, model] : model_document.items()) models[std::stoll(id)] = model["name"];

  json notes = json::array();
  for (const ExpectedNote& note : expected_notes()) {
    if (deck_export && !in_deck_export(note.guid)) continue;
    // csum is the first 8 hex digits of the SHA-1 of the sort field, read as a number. Eight
    // digits always fit in 32 bits.
    const std::string checksum = hex_lower(sha1(note.sort_field)).substr(0, 8);
    notes.push_back({note.guid, note.model, note.mod, note.tags, joined_fields(note), note.sort_field,
                     std::stoll(checksum, nullptr, 16)});
  }
  json written = json::array();
  // Ordered by note id, so the written ids must follow the order of expected_notes.
  for (const json& row :
       sqlite_rows(database, "SELECT guid, mid, mod, tags, flds, sfld, csum FROM notes ORDER BY id")) {
    written.push_back(
        {row["guid"], models[row["mid"]], row["mod"], row["tags"], row["flds"], row["sfld"], row["csum"]});
  }
  EXPECT_EQ(written, notes);
  // DISTINCT returning a single row shows that every note has usn -1, zero flags and empty data.
  EXPECT_EQ(sqlite_rows(database, "SELECT DISTINCT usn, flags, data FROM notes"),
            json::parse(R"([{"usn":-1,"flags":0,"data":""}])"));

  const auto decks = deck_names(database);
  json cards = json::array();
  for (const ExpectedCard& card : expected_cards()) {
    if (deck_export && !in_deck_export(card.guid)) continue;
    cards.push_back({card.guid, card.ord, card.deck, card.mod, card.type, card.queue, card.due, card.ivl, card.factor,
                     card.reps, card.lapses});
  }
  written = json::array();
  for (const json& row : sqlite_rows(database,
                                     "SELECT n.guid, c.ord, c.did, c.mod, c.type, c.queue, c.due, c.ivl, c.factor, "
                                     "c.reps, c.lapses FROM cards c JOIN notes n ON n.id = c.nid ORDER BY c.id")) {
    // decks.at throws for a card whose deck id is missing from the decks JSON, which fails the
    // test.
    written.push_back({row["guid"], row["ord"], decks.at(row["did"]), row["mod"], row["type"], row["queue"], row["due"],
                       row["ivl"], row["factor"], row["reps"], row["lapses"]});
  }
  EXPECT_EQ(written, cards);
  EXPECT_EQ(sqlite_rows(database, "SELECT DISTINCT usn, left, odue, odid, flags, data FROM cards"),
            json::parse(R"([{"usn":-1,"left":0,"odue":0,"odid":0,"flags":0,"data":""}])"));

  json reviews = json::array();
  for (const ExpectedReview& review : expected_reviews()) {
    if (deck_export && !in_deck_export(review.guid)) continue;
    reviews.push_back(
        {review.id, review.guid, review.ord, review.ease, review.ivl, review.last_ivl, 2500, review.time, review.type});
  }
  written = json::array();
  for (const json& row : sqlite_rows(database,
                                     "SELECT r.id, n.guid, c.ord, r.ease, r.ivl, r.lastIvl, r.factor, r.time, r.type "
                                     "FROM revlog r JOIN cards c ON c.id = r.cid JOIN notes n ON n.id = c.nid "
                                     "ORDER BY r.id")) {
    written.push_back({row["id"], row["guid"], row["ord"], row["ease"], row["ivl"], row["lastIvl"], row["factor"],
                       row["time"], row["type"]});
  }
  EXPECT_EQ(written, reviews);
  EXPECT_EQ(sqlite_rows(database, "SELECT DISTINCT usn FROM revlog"), json::parse(R"([{"usn":-1}])"));
  EXPECT_EQ(sqlite_rows(database, "SELECT count(*) AS n FROM graves"), json::parse(R"([{"n":0}])"));
}

// The archive must pass unzip's own test, and the Python zip module must report no bad member.
void expect_standard_archive(const std::filesystem::path& package) {
  EXPECT_TRUE(testing_tools::unzip_test_passes(package));
  const json listing = testing_tools::python_zip_listing(package);
  ASSERT_FALSE(listing.is_null());
  EXPECT_TRUE(listing["bad"].is_null());
  // Every member carries the fixed minimum ZIP timestamp rather than the time of export.
  const json date = {1980, 1, 1, 0, 0, 0};
  json members = json::array();
  for (const json& member : listing["members"]) members.push_back({member[0], member[1], member[2]});
  // The database and the media map are deflated (method 8) and the media members are stored
  // (method 0). The media map comes last.
  EXPECT_EQ(members,
            (json{{"collection.anki2", 8, date}, {"0", 0, date}, {"2", 0, date}, {"3", 0, date}, {"media", 8, date}}));
  EXPECT_EQ(listing["contents"]["0"], hex(png_bytes));
  EXPECT_EQ(listing["contents"]["2"], hex(jpeg_bytes));
  EXPECT_EQ(listing["contents"]["3"], hex(dog_bytes));
  // The media map's keys are member names and its values are the file names the notes refer to.
  EXPECT_EQ(listing["contents"]["media"], hex(R"({"0":"tessalo-m-png.png","2":"tessalo-m-jpg.jpg","3":"dog.png"})"));
}

TEST_F(ExportTest, WholeCollectionOpensInStandardToolsAndMatchesTheSource) {
  const Source source = fixture_source();
  MemoryMedia media = fixture_media();
  auto summary = export_package(source, std::nullopt, media, "whole");
  ASSERT_TRUE(summary) << summary.error().message;
  // 9 notes, 11 cards and 4 reviews match the lengths of the expected lists, and 3 media members
  // were written.
  EXPECT_EQ(*summary, (AnkiExportSummary{4, 9, 11, 4, 3, 1}));
  expect_standard_archive(package_);
  const auto database = extracted();
  expect_sound_database(database);
  expect_rows_match_source(database, false);
  // Default keeps id 1; each other deck carries the candidate id of its source id, since none of
  // them collide.
  EXPECT_EQ(deck_names(database), (std::map<std::int64_t, std::string>{
                                      {1, "Default"},
                                      {anki_deck_id_candidate("deck-lang"), "Languages"},
                                      {anki_deck_id_candidate("deck-fr"), french},
                                      {anki_deck_id_candidate("deck-verbs"), verbs},
                                      {anki_deck_id_candidate("deck-other"), "Other"},
                                  }));
}

TEST_F(ExportTest, DeckExportHoldsTheDeckWithItsDescendantsNamedUnderItsParent) {
  const Source source = fixture_source();
  MemoryMedia media = fixture_media();
  auto summary = export_package(source, "deck-fr", media, "french");
  ASSERT_TRUE(summary) << summary.error().message;
  // The deck export keeps 8 notes, 10 cards and 3 reviews, but still all 3 media, because each
  // picture is used by a note in the French tree.
  EXPECT_EQ(*summary, (AnkiExportSummary{2, 8, 10, 3, 3, 1}));
  expect_standard_archive(package_);
  const auto database = extracted();
  expect_sound_database(database);
  expect_rows_match_source(database, true);
  std::vector<std::string> names;
  for (const auto& [id, name] : deck_names(database)) names.push_back(name);
  std::sort(names.begin(), names.end());
  // Languages appears although it was not selected, because it names French; Other is gone. Names
  // are sorted because the map is ordered by hashed id.
  EXPECT_EQ(names, (std::vector<std::string>{"Default", "Languages", french, verbs}));
}

// The npm package anki-reader, an independent reader of the format, sees the source's decks,
// notes, cards and review log. It runs where Node and its packages are installed
// (npm ci in testing/anki-reader).
TEST_F(ExportTest, IndependentReaderSeesTheSourceCollection) {
  const std::filesystem::path reader = std::filesystem::path(tessalo_testing_dir) / "anki-reader";
  // Skipped unless the reader's packages are installed and node runs.
  if (!std::filesystem::exists(reader / "node_modules/anki-reader") ||
      testing_tools::run("node --version >/dev/null 2>&1").status != 0) {
    GTEST_SKIP() << "node or testing/anki-reader/node_modules is missing";
  }
  const Source source = fixture_source();
  for (const bool deck_export : {false, true}) {
    SCOPED_TRACE(deck_export ? "deck export" : "whole collection");
    MemoryMedia media = fixture_media();
    auto summary = export_package(source, deck_export ? std::optional<std::string>("deck-fr") : std::nullopt, media,
                                  deck_export ? "deck" : "whole");
    ASSERT_TRUE(summary) << summary.error().message;
    const auto result = testing_tools::run("cd " + testing_tools::shell_word(reader.string()) +
                                           " && node read-package.mjs " + testing_tools::shell_word(package_.string()));
    ASSERT_EQ(result.status, 0) << result.output;
    const json seen = json::parse(result.output);

    // deck name -> the cards the reader found in it, each as its note's type and fields plus
    // its scheduling columns.
    std::map<std::string, std::multiset<std::string>> expected_decks = {
        {"Default", {}}, {"Languages", {}}, {french, {}}, {verbs, {}}};
    if (!deck_export) expected_decks["Other"];
    for (const ExpectedCard& card : expected_cards()) {
      if (deck_export && !in_deck_export(card.guid)) continue;
      const ExpectedNote& note = note_of(card.guid);
      json fields = json::object();
      for (const auto& [name, value] : note.fields) fields[name] = value;
      expected_decks[card.deck].insert(json{note.model, fields, card.ord, card.type, card.queue, card.due, card.ivl,
                                            card.factor, card.reps, card.lapses}
                                           .dump());
    }
    std::map<std::string, std::multiset<std::string>> seen_decks;
    std::map<std::string, std::string> card_guid;  // reader's card id -> the expected card's note
    for (const json& deck : seen["decks"]) {
      auto& cards = seen_decks[deck["name"]];
      for (const json& card : deck["cards"]) {
        cards.insert(json{card["model"], card["fields"], card["ord"], card["type"], card["queue"], card["due"],
                          card["ivl"], card["factor"], card["reps"], card["lapses"]}
                         .dump());
      }
    }
    EXPECT_EQ(seen_decks, expected_decks);

    // Reviews are compared in order, with the expected factor 2500 added to each row.
    std::vector<std::vector<std::int64_t>> reviews;
    for (const ExpectedReview& review : expected_reviews()) {
      if (deck_export && !in_deck_export(review.guid)) continue;
      reviews.push_back({review.id, review.ease, review.ivl, review.last_ivl, 2500, review.time, review.type});
    }
    std::vector<std::vector<std::int64_t>> seen_reviews;
    for (const json& r : seen["revlog"]) {
      seen_reviews.push_back({r["id"], r["ease"], r["ivl"], r["lastIvl"], r["factor"], r["time"], r["type"]});
    }
    EXPECT_EQ(seen_reviews, reviews);
    // The reader reports media by file name and byte size.
    EXPECT_EQ(seen["media"], (json{{"tessalo-m-png.png", png_bytes.size()},
                                   {"tessalo-m-jpg.jpg", jpeg_bytes.size()},
                                   {"dog.png", dog_bytes.size()}}));
  }
}

// Our own package reader previews what the export says it wrote; without review history the
// seeds come back as they went out, to the day.
TEST_F(ExportTest, OwnReaderPreviewsTheWrittenCounts) {
  Source source = fixture_source();
  for (const bool with_history : {true, false}) {
    SCOPED_TRACE(with_history ? "with review history" : "seeds only");
    // Without reviews, the reader has to fall back on each card's scheduling seed.
    if (!with_history) source.reviews.clear();
    MemoryMedia media = fixture_media();
    auto summary = export_package(source, std::nullopt, media, with_history ? "history" : "seeds");
    ASSERT_TRUE(summary) << summary.error().message;

    // read_package takes file descriptors. The scratch file is created or truncated for it, and
    // both descriptors are closed once it returns.
    const int input = ::open(package_.c_str(), O_RDONLY);
    const int scratch = ::open((folder_ / "scratch").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    auto collection = anki::read_package(input, scratch);
    ::close(input);
    ::close(scratch);
    ASSERT_TRUE(collection) << collection.error().message;
    EXPECT_EQ(collection->member, "collection.anki2");
    EXPECT_EQ(collection->version, 11);
    EXPECT_EQ(collection->notes.size(), summary->notes);
    EXPECT_EQ(collection->cards.size(), summary->cards);
    EXPECT_EQ(collection->reviews.size(), summary->reviews);
    EXPECT_EQ(collection->media.size(), summary->media);
    EXPECT_FALSE(collection->media_unreadable);
    EXPECT_EQ(collection->history, with_history);
    std::vector<std::string> decks;
    for (const anki::Deck& deck : collection->decks) decks.push_back(deck.name);
    std::sort(decks.begin(), decks.end());
    EXPECT_EQ(decks, (std::vector<std::string>{"Default", "Languages", french, verbs, "Other"}));
    if (with_history) {
      EXPECT_TRUE(collection->seeds().empty());
    } else {
      // c-rev1's seed, last reviewed on 2023-11-09, comes back at the start of that day (crt-based).
      ASSERT_EQ(collection->seeds().size(), 1u);
      const anki::SeedSource seed = collection->seeds()[0];
      // The card's factor of 2350 comes back as an ease of 2.35.
      EXPECT_DOUBLE_EQ(seed.ease_factor, 2.35);
      EXPECT_EQ(seed.interval_days, 4);
      EXPECT_EQ(seed.reps, 3);
      EXPECT_EQ(seed.lapses, 1);
      // Worked example: 1,698,894,000,000 is crt in milliseconds, and 7 days of 86,400,000 ms adds
      // 604,800,000, giving 1,699,498,800,000.
      EXPECT_EQ(seed.last_reviewed_ms, 1'698'894'000'000 + 7 * 86'400'000);
    }
  }
}

TEST_F(ExportTest, EmptyCollectionHoldsTheDatabaseAndAnEmptyMediaMap) {
  Source source;
  // The same millisecond value that the fixture collection's col row shows as mod and scm.
  source.now_ms = 1'700'000'000'000;
  MemoryMedia media;
  auto summary = export_package(source, std::nullopt, media, "empty");
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(*summary, AnkiExportSummary{});
  EXPECT_TRUE(testing_tools::unzip_test_passes(package_));
  const json listing = testing_tools::python_zip_listing(package_);
  // Only the database and the media map; an empty collection has no media members.
  ASSERT_EQ(listing["members"].size(), 2u);
  EXPECT_EQ(listing["members"][0][0], "collection.anki2");
  EXPECT_EQ(listing["members"][1][0], "media");
  EXPECT_EQ(listing["contents"]["media"], hex("{}"));
  expect_sound_database(extracted());
}

TEST_F(ExportTest, MediaMapKeysComeInTextOrder) {
  Source source;
  source.now_ms = 1'700'000'000'000;
  source.decks = {{"d", "Deck", std::nullopt}};
  MemoryMedia media;
  // Eleven notes, each with its own GIF, so that member names reach two digits.
  for (int i = 0; i < 11; ++i) {
    const std::string id = "m" + std::to_string(i);
    source.media.push_back({id, "image/gif"});
    media.files[id] = "GIF89a";
    SourceNote note;
    note.id = "n" + std::to_string(i);
    note.deck_id = "d";
    note.note_type = "basic";
    note.fields = {{"front", "f"}};
    note.created_ms = 1'000 + i;
    note.media_id = id;
    source.notes.push_back(note);
    source.cards.push_back({"c" + std::to_string(i), note.id, "d", 0, false, 1'000 + i, std::nullopt});
  }
  auto summary = export_package(source, "d", media, "eleven");
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->media, 11u);
  const json listing = testing_tools::python_zip_listing(package_);
  const std::string map = listing["contents"]["media"];
  // A prefix check. JSON keys sort as text, so "10" comes between "1" and "2".
  EXPECT_EQ(map.rfind(hex(R"({"0":"tessalo-m0.gif","1":"tessalo-m1.gif","10":"tessalo-m10.gif","2":)"), 0), 0u);
  EXPECT_EQ(listing["members"].size(), 13u);
  // Index 0 is the database, indexes 1 to 10 hold "0" to "9", index 11 holds "10", and the media
  // map at index 12 makes 13 members.
  EXPECT_EQ(listing["members"][11][0], "10");  // members themselves follow the media list
}

TEST_F(ExportTest, UnknownDeckWritesNothing) {
  const Source source = fixture_source();
  MemoryMedia media = fixture_media();
  // Deck ids match exactly, so "Deck-FR" does not find "deck-fr".
  auto summary = export_package(source, "Deck-FR", media, "unknown");
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message, "That deck is not in this collection.");
  // Both files stay empty, so nothing is written before the deck check fails.
  EXPECT_EQ(std::filesystem::file_size(package_), 0u);
  EXPECT_EQ(std::filesystem::file_size(database_), 0u);
}

TEST_F(ExportTest, BrokenMediaStreamFailsTheExport) {
  const Source source = fixture_source();
  MemoryMedia media = fixture_media();
  media.failing = "m-jpg";
  auto summary = export_package(source, std::nullopt, media, "broken");
  ASSERT_FALSE(summary);
  // The stream's own error text follows a fixed prefix.
  EXPECT_EQ(summary.error().message, "The export could not be written: the picture could not be read");
}

TEST_F(ExportTest, FullDiskFailsTheExport) {
  const Source source = fixture_source();
  MemoryMedia media = fixture_media();
  anki_export::File database(std::fopen((folder_ / "db").c_str(), "w+b"));
  // On Linux every write to /dev/full fails for lack of space, so only the archive write fails
  // while the database file behaves normally.
  anki_export::File archive(std::fopen("/dev/full", "w"));
  ASSERT_TRUE(database && archive);
  auto summary = anki_export::export_package(source, std::nullopt, media, std::move(database), std::move(archive));
  ASSERT_FALSE(summary);
  // Only the prefix is checked, because the parenthesized rest carries system error text.
  EXPECT_EQ(summary.error().message.rfind("The export could not be written: could not write the archive (", 0), 0u)
      << summary.error().message;
}

}  // namespace anki_export_test
}  // namespace tessalo::core
