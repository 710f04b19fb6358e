/*
 * Runs the Anki exporter over small hand-built collections and checks the rows it writes. The
 * helpers build a `Source` with one deck "d", `write` runs a `Writer` with a media source that
 * never opens anything, and `Written` reads the result by table position: table 0 carries the
 * models JSON in column 9 of its first row, and tables 1, 2 and 3 hold notes, cards and revlog. A
 * few tests call the free helpers `picture_html`, `guid_for`, `anki_field_names` and
 * `pronunciation_field` directly.
 */
#include "anki_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessalo::core::anki_export {
namespace anki_writer_test {

using sqlite_writer::Value;

// Every `open` returns nullptr, so no media content is ever read; the exported file names below
// come from the notes alone.
class NoMedia : public MediaSource {
 public:
  std::unique_ptr<MediaStream> open(std::string_view) override { return nullptr; }
};

// Every note lands in deck "d", the only deck `source_of` declares; `created_ms` matters only
// where tests need distinct ids or an order.
SourceNote note(std::string id, std::vector<std::pair<std::string, std::string>> fields,
                std::string note_type = "basic", std::int64_t created_ms = 1'000) {
  SourceNote n;
  n.id = std::move(id);
  n.deck_id = "d";
  n.note_type = std::move(note_type);
  n.fields = std::move(fields);
  n.created_ms = created_ms;
  return n;
}

// The seventh member is always left empty here.
SourceCard card(std::string id, std::string note_id, std::int64_t ordinal, bool suspended = false,
                std::int64_t created_ms = 1'000) {
  return {std::move(id), std::move(note_id), "d", ordinal, suspended, created_ms, std::nullopt};
}

// A fixed `now_ms` keeps every derived date the same from run to run.
Source source_of(std::vector<SourceNote> notes, std::vector<SourceCard> cards) {
  Source source;
  source.now_ms = 10'000'000'000;
  source.decks = {{"d", "Deck", std::nullopt}};
  source.notes = std::move(notes);
  source.cards = std::move(cards);
  return source;
}

// The tables of a whole-collection export of `source`.
struct Written {
  std::vector<sqlite_writer::Table> tables;
  nlohmann::json models;

  // These indexes follow the table order that `Writer::tables()` returns, so a change to that
  // order breaks every accessor here.
  const std::vector<sqlite_writer::Row>& notes() const { return tables[1].rows; }
  const std::vector<sqlite_writer::Row>& cards() const { return tables[2].rows; }
  const std::vector<sqlite_writer::Row>& revlog() const { return tables[3].rows; }
  std::string text(const sqlite_writer::Row& row, std::size_t column) const {
    return std::get<std::string>(row.values.at(column));
  }
  std::int64_t integer(const sqlite_writer::Row& row, std::size_t column) const {
    return std::get<std::int64_t>(row.values.at(column));
  }
  // Models are keyed by their id as a decimal string: a note whose column 2 holds 123 reads
  // `models["123"]`.
  nlohmann::json model_of(const sqlite_writer::Row& note) const { return models[std::to_string(integer(note, 2))]; }
};

Written write(const Source& source) {
  Writer writer(source, std::nullopt);
  NoMedia media;
  writer.write_notes(media);
  Written written{writer.tables(), {}};
  // The models JSON is parsed once here so that each test can look up a note's model by its id.
  written.models = nlohmann::json::parse(std::get<std::string>(written.tables[0].rows[0].values[9]));
  return written;
}

// The text has deletions 1 and 2, and cards 0 and 1 already count from zero, so column 3 (ord)
// keeps 0 and 1.
TEST(NoteRows, ClozeCardsThatAlreadyCountFromZeroKeepTheirOrdinals) {
  const auto written = write(source_of({note("n", {{"text", "{{c1::a}} {{c2::b}}"}})},
                                       {card("c0", "n", 0), card("c1", "n", 1), card("c9", "n", 9, true)}));
  ASSERT_EQ(written.cards().size(), 2u);  // the suspended card has no deletion of its own
  EXPECT_EQ(written.integer(written.cards()[0], 3), 0);
  EXPECT_EQ(written.integer(written.cards()[1], 3), 1);
}

// With no `{{cN::}}` in any field, the note falls back to the basic model, its fields join with
// 0x1f into column 6, and ordinal 1 becomes ord 0.
TEST(NoteRows, ClozeKindWithoutDeletionsIsABasicNote) {
  const auto written =
      write(source_of({note("n", {{"text", "plain"}, {"extra", "more"}}, "cloze")}, {card("c", "n", 1)}));
  ASSERT_EQ(written.notes().size(), 1u);
  EXPECT_EQ(written.model_of(written.notes()[0])["name"], "Basic (Tessalo)");
  EXPECT_EQ(written.text(written.notes()[0], 6), "plain\x1fmore");
  EXPECT_EQ(written.integer(written.cards()[0], 3), 0);
}

// The media id names nothing in `source.media`, so the picture field is replaced by a marker, and
// the back field follows after a `<br>`; the guid gains ":1" past the plain "ts:p".
TEST(NoteRows, PictureNoteWithoutItsPictureSaysSo) {
  SourceNote picture = note("p", {{"back", "b"}}, "image_occlusion");
  picture.media_id = "not-in-media";
  picture.shapes = {{1, 0, 0, 1, 1}};
  const auto written = write(source_of({picture}, {card("c", "p", 1)}));
  ASSERT_EQ(written.notes().size(), 1u);
  EXPECT_EQ(written.text(written.notes()[0], 1), "ts:p:1");
  EXPECT_EQ(written.text(written.notes()[0], 6), "(no picture)\x1f<br>b");
}

// The only box belongs to 1 while the card asks for 2, so no box is hidden and the same grey
// overlay is expected on front and back; the `&` in the file name is escaped as `&amp;`.
TEST(NoteRows, CardWithoutABoxOfItsOwnShowsEveryBoxGreyOnBothSides) {
  const std::vector<Shape> shapes = {{1, 0.25, 0.5, 0.1, 0.1}};
  const std::string expected =
      "<div style=\"position:relative;display:inline-block;max-width:100%\"><img src=\"a&amp;b.png\" "
      "style=\"display:block;max-width:100%\"><div style=\"position:absolute;left:25%;top:50%;width:10%;height:10%;"
      "background:#6b7280\"></div></div>";
  EXPECT_EQ(picture_html("a&b.png", shapes, 2, false), expected);
  EXPECT_EQ(picture_html("a&b.png", shapes, 2, true), expected);
}

// 0.123456 gives 12.3456% and becomes 12.346; -0.0000001 gives -0.00001% and prints as plain 0;
// 1/3 gives 33.333; 2 gives 200%, with no clamping to the picture.
TEST(NoteRows, BoxPositionsRoundToThreeDecimals) {
  const std::string html = picture_html("p.png", {{1, 0.123456, -0.0000001, 1.0 / 3, 2}}, 1, false);
  EXPECT_NE(html.find("left:12.346%;top:0%;width:33.333%;height:200%;"), std::string::npos) << html;
}

// A 0x1f inside a value would split it into two fields, so it is stripped; column 7, the sort
// field, gets the cleaned first field "ab".
TEST(NoteRows, FieldSeparatorsInValuesAreRemoved) {
  const auto written = write(source_of({note("n", {{"front",
                                                    "a\x1f"
                                                    "b"},
                                                   {"back", "c"}})},
                                       {card("c", "n", 0)}));
  EXPECT_EQ(written.text(written.notes()[0], 6),
            "ab\x1f"
            "c");
  EXPECT_EQ(written.text(written.notes()[0], 7), "ab");
}

// All five notes share 7000 ms and all cards share 7001 ms, and each clash moves on to the next
// free millisecond within its own table: notes 7000–7004, cards 7001–7005.
TEST(NoteRows, NotesAndCardsOfTheSameMillisecondGetConsecutiveIds) {
  std::vector<SourceNote> notes;
  std::vector<SourceCard> cards;
  for (int i = 0; i < 5; ++i) {
    notes.push_back(note("n" + std::to_string(i), {{"front", "f"}}, "basic", 7'000));
    cards.push_back(card("c" + std::to_string(i), "n" + std::to_string(i), 0, false, 7'001));
  }
  const auto written = write(source_of(notes, cards));
  std::vector<std::int64_t> note_ids, card_ids;
  for (const auto& row : written.notes()) note_ids.push_back(row.rowid);
  for (const auto& row : written.cards()) card_ids.push_back(row.rowid);
  EXPECT_EQ(note_ids, (std::vector<std::int64_t>{7'000, 7'001, 7'002, 7'003, 7'004}));
  EXPECT_EQ(card_ids, (std::vector<std::int64_t>{7'001, 7'002, 7'003, 7'004, 7'005}));
}

TEST(NoteRows, AnAgainAfterTheFirstReviewIsALapseAddedToTheSeed) {
  Source source = source_of({note("n", {{"front", "f"}})}, {card("c", "n", 0)});
  const std::int64_t day = 86'400'000;
  // The reviews are given out of time order; sorted, the Good at day 12 comes before the Again at
  // day 20.
  source.reviews = {{std::nullopt, "c", 20 * day, 1, 10}, {std::nullopt, "c", 12 * day + 5, 3, 20}};
  // The seed gives ease 2.04 and 5 reps with 2 lapses, so factor becomes 2040, reps become 5 + 2 =
  // 7, and the Again after an earlier review adds a lapse for 3.
  source.seeds = {{"c", 2.04, 30, 0, 5, 2}};
  const auto written = write(source);
  const auto& c = written.cards()[0];
  // type, queue, due, ivl, factor, reps, lapses
  EXPECT_EQ(std::vector<std::int64_t>({written.integer(c, 6), written.integer(c, 7), written.integer(c, 9),
                                       written.integer(c, 10), written.integer(c, 11), written.integer(c, 12)}),
            (std::vector<std::int64_t>{2, 2, 1, 2040, 7, 3}));
  ASSERT_EQ(written.revlog().size(), 2u);
  // ivl, lastIvl, type of each row: 7 whole days between the two, then the card's interval.
  EXPECT_EQ(written.integer(written.revlog()[0], 4), 7);
  EXPECT_EQ(written.integer(written.revlog()[1], 4), 1);
  EXPECT_EQ(written.integer(written.revlog()[1], 5), 7);
  EXPECT_EQ(written.integer(written.revlog()[1], 8), 1);
}

TEST(NoteRows, NoteFromAnkiKeepsItsFieldsAndTypeWithNewerEditsApplied) {
  SourceNote anki = note("a", {{"Word", "old"},
                               {"Meaning", "m <img src=x.png>"},
                               {"IPA", "ipa"},
                               {"front", "**new**"},
                               {"pronunciation", "newer"},
                               {"back", "not newer"},
                               {"image_side", " back "},
                               {"anki_model_id", " 123abc"}});
  // "front" at version 2 beats "Word" at 1 and its markdown becomes HTML; "pronunciation" replaces
  // "IPA"; "back" at version 0 does not beat "Meaning", which keeps its raw HTML; the reserved
  // keys never become fields.
  anki.field_versions = {{"front", 2}, {"Word", 1}, {"pronunciation", 1}, {"back", 0}};
  anki.media_id = "pic";
  Source source = source_of({anki}, {card("c", "a", 0)});
  source.media = {{"pic", "image/jpeg"}};
  const auto written = write(source);
  const auto& row = written.notes()[0];
  EXPECT_EQ(written.text(row, 6), "<b>new</b>\x1fm <img src=x.png>\x1fnewer");
  const auto model = written.model_of(row);
  EXPECT_EQ(model["name"], "Imported (Word, Meaning, IPA)");
  // The id comes from the leading digits of the trimmed " 123abc".
  EXPECT_EQ(model["id"], 123);
  EXPECT_EQ(written.text(row, 1), "ts:a");
}

TEST(NoteRows, PictureKeepsTheNameItsNoteGaveItUnlessAnotherFileHasIt) {
  // Capitalised field names are Anki fields and are treated as HTML, so `same.png` is matched in
  // any quoting and case.
  SourceNote first = note("a", {{"Front", "<img src='same.png'>"}, {"Back", "b"}}, "basic", 1);
  first.media_id = "pic-a";
  SourceNote second = note("b", {{"Front", "x <IMG SRC=same.png>"}, {"Back", "b"}}, "basic", 2);
  second.media_id = "pic-b";
  SourceNote plain = note("c", {{"front", "<img src=\"same.png\">"}}, "basic", 3);
  plain.media_id = "pic-a";
  Source source = source_of({first, second, plain}, {card("c1", "a", 0), card("c2", "b", 0), card("c3", "c", 0)});
  source.media = {{"pic-a", "image/png"}, {"pic-b", "image/png"}};
  const auto written = write(source);
  EXPECT_EQ(written.text(written.notes()[0], 6),
            "<img src='same.png'>\x1f"
            "b");
  // pic-b also calls its picture same.png, but pic-a already owns that name, so its reference is
  // rewritten to a prefixed name and re-quoted.
  EXPECT_EQ(written.text(written.notes()[1], 6),
            "x <IMG SRC=\"tessalo-pic-b-same.png\">\x1f"
            "b");
  // The application's own text is text, not HTML: its picture is added beside it.
  EXPECT_EQ(written.text(written.notes()[2], 6),
            "&lt;img src=&quot;same.png&quot;&gt;<br><img src=\"tessalo-pic-a.png\">\x1f");
}

TEST(NoteRows, ClozeNoteFromAnkiCountsItsOrdsFromZero) {
  // The model is found from the field that holds deletions even though "Extra" comes first, and
  // deletion 2 becomes ord 1.
  const auto written = write(source_of({note("a", {{"Extra", "e"}, {"Text", "{{c2::x}}"}})}, {card("c", "a", 2)}));
  const auto model = written.model_of(written.notes()[0]);
  EXPECT_EQ(model["type"], 1);
  EXPECT_EQ(model["tmpls"][0]["qfmt"], "{{cloze:Text}}");
  EXPECT_EQ(written.integer(written.cards()[0], 3), 1);
}

TEST(NoteRows, ReversedCardsRaiseTheTemplateCount) {
  SourceNote reversed = note("r", {{"front", "f"}, {"back", "b"}});
  reversed.reversed = true;
  // The reversed flag picks the two-template model, so the second card's ord 1 has a template to
  // point at.
  const auto written = write(source_of({reversed}, {card("c0", "r", 0), card("c1", "r", 1)}));
  const auto model = written.model_of(written.notes()[0]);
  EXPECT_EQ(model["name"], "Basic and reversed card (Tessalo)");
  EXPECT_EQ(model["tmpls"].size(), 2u);
}

TEST(NoteRows, GuidsAndFieldNamesFollowTheReservedKeys) {
  // An `anki_guid` of only spaces falls back to "ts:" plus the note id; lowercase "extra" is left
  // out of the Anki names while the repeated "Front" is kept twice.
  SourceNote anki = note("n", {{"anki_guid", "  "}, {"Front", "f"}, {"extra", "e"}, {"Front", "g"}});
  EXPECT_EQ(guid_for(anki), "ts:n");
  EXPECT_EQ(anki_field_names(anki), (std::vector<std::string>{"Front", "Front"}));
  EXPECT_TRUE(pronunciation_field(" Phonetics "));
  EXPECT_FALSE(pronunciation_field("phone"));
}

}  // namespace anki_writer_test
}  // namespace tessalo::core::anki_export
