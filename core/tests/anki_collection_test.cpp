/*
 * Checks the collection builder against fixed expectations. Note type ids come from the hash of
 * each type's identity, and the tests cover how clashes move them. They also check the JSON of the
 * templates, configuration, deck options and decks documents, the creation time across time zones,
 * and the tables from an empty and an unsorted export. JSON is compared after parsing where key
 * order does not matter, and as exact text where it does.
 */
#include "anki_collection.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessalo::core::anki_collection {
namespace anki_collection_test {

using nlohmann::json;

// Expected ids: the SHA-1 rule worked out independently (Python's hashlib) for these texts.
constexpr std::int64_t basic_id = 1456662758284;         // ["Basic (Tessalo)",["Front","Back"],false,0]
constexpr std::int64_t cloze_id = 1480494844001;         // ["Cloze (Tessalo)",["Text","Back Extra"],true,0]
constexpr std::int64_t cloze_second_id = 1468284801875;  // the same with cloze field 1
constexpr std::int64_t escaped_id = 1484111528621;       // ["\u003cb\u003e \u0026 Co",["F"],false,0]

TEST(NoteTypes, IdsComeFromTheHashOfTheIdentity) {
  EXPECT_EQ(note_type_id_candidate(basic_type, {"Front", "Back"}, false, 0), basic_id);
  EXPECT_EQ(note_type_id_candidate(cloze_type, {"Text", "Back Extra"}, true, 0), cloze_id);
  EXPECT_EQ(note_type_id_candidate("<b> & Co", {"F"}, false, 0), escaped_id);
}

// Adding the same identity again returns the first index, while cloze fields 0 and 1 give two
// types with distinct ids.
TEST(NoteTypes, ClozeFieldIsPartOfTheIdentity) {
  NoteTypes types;
  const std::size_t first = types.add(cloze_type, {"Text", "Back Extra"}, true, 0, std::nullopt);
  const std::size_t second = types.add(cloze_type, {"Text", "Back Extra"}, true, 1, std::nullopt);
  EXPECT_EQ(types.add(cloze_type, {"Text", "Back Extra"}, true, 0, std::nullopt), first);
  EXPECT_NE(first, second);
  EXPECT_EQ(types.at(first).id, cloze_id);
  EXPECT_EQ(types.at(second).id, cloze_second_id);
}

// The imported types take basic_id and basic_id + 1, so the Basic type's candidate moves up twice,
// to basic_id + 2. A requested fixed id that is already taken is not forced: "Other" asks for
// basic_id and gets its own hash candidate instead.
TEST(NoteTypes, TakenIdsMoveUpAndFixedIdsAreKeptWhenFree) {
  NoteTypes types;
  types.add("Imported", {"A"}, false, 0, basic_id);
  types.add("Imported 2", {"A"}, false, 0, basic_id + 1);
  const std::size_t basic = types.add(basic_type, {"Front", "Back"}, false, 0, std::nullopt);
  EXPECT_EQ(types.at(basic).id, basic_id + 2);
  const std::size_t clash = types.add("Other", {"B"}, false, 0, basic_id);
  EXPECT_EQ(types.at(clash).id, note_type_id_candidate("Other", {"B"}, false, 0));
}

json templates_of(const NoteType& type) {
  // note_types_json keys each model by its id in decimal, so the id doubles as the lookup key.
  const json document = json::parse(note_types_json({type}));
  return document[std::to_string(type.id)];
}

TEST(NoteTypes, StandardTemplatesAskForTheFirstAndSecondFields) {
  NoteType reversed{std::string(reversed_type), {"Front", "Back", "Pronunciation"}, 7, 0, 2, false};
  const json model = templates_of(reversed);
  EXPECT_EQ(model["tmpls"], json::parse(R"([
    {"afmt":"{{FrontSide}}\n\n<hr id=answer>\n\n{{Back}}<br>\n{{Pronunciation}}","bafmt":"","bfont":"",
     "bqfmt":"","bsize":0,"did":null,"name":"Card 1","ord":0,"qfmt":"{{Front}}"},
    {"afmt":"{{FrontSide}}\n\n<hr id=answer>\n\n{{Front}}","bafmt":"","bfont":"","bqfmt":"","bsize":0,
     "did":null,"name":"Card 2","ord":1,"qfmt":"{{Back}}"}])"));
  EXPECT_EQ(model["req"], json::parse(R"([[0,"any",[0]],[1,"any",[1]]])"));
  EXPECT_EQ(model["type"], 0);

  // With one field there is no second field to show. The answer side holds only the front and the
  // rule, and card 2 asks for field 0 again.
  NoteType single{"One", {"Only"}, 8, 0, 2, false};
  const json one = templates_of(single);
  EXPECT_EQ(one["tmpls"][0]["afmt"], "{{FrontSide}}\n\n<hr id=answer>");
  EXPECT_EQ(one["tmpls"][1]["qfmt"], "{{Only}}");
  EXPECT_EQ(one["req"], json::parse(R"([[0,"any",[0]],[1,"any",[0]]])"));
}

TEST(NoteTypes, ClozeTemplateStartsWithTheClozeField) {
  // The cloze field is Text, the second field, so the question uses it even though Extra comes
  // first; the answer adds the other fields in their order.
  NoteType type{"Imported (Extra, Text, Notes)", {"Extra", "Text", "Notes"}, 9, 1, 1, true};
  const json model = templates_of(type);
  ASSERT_EQ(model["tmpls"].size(), 1u);
  EXPECT_EQ(model["tmpls"][0]["name"], "Cloze");
  EXPECT_EQ(model["tmpls"][0]["qfmt"], "{{cloze:Text}}");
  EXPECT_EQ(model["tmpls"][0]["afmt"], "{{cloze:Text}}<br>\n{{Extra}}<br>\n{{Notes}}");
  EXPECT_EQ(model["flds"][0]["name"], "Extra");  // the fields themselves keep their order
  EXPECT_EQ(model["type"], 1);
  // The style and the LaTeX preamble are checked by length only, so any change to their text shows
  // up here.
  EXPECT_EQ(model["css"].get<std::string>().size(), 116u + 89u);
  EXPECT_EQ(model["latexPre"].get<std::string>().size(), 178u);
}

// Compared as exact text, with keys in sorted order and no white space, so any change in
// serialisation fails this test.
TEST(Collection, DocumentsAreCompactWithSortedKeys) {
  EXPECT_EQ(configuration_json(42),
            R"({"activeDecks":[1],"addToCur":true,"collapseTime":1200,"curDeck":1,"curModel":"42",)"
            R"("dueCounts":true,"estTimes":true,"newBury":true,"newSpread":0,"nextPos":1,"schedVer":2,)"
            R"("sortBackwards":false,"sortType":"noteFld","timeLim":0})");
  EXPECT_EQ(deck_options_json(),
            R"({"1":{"autoplay":true,"dyn":false,"id":1,"lapse":{"delays":[10],"leechAction":0,"leechFails":8,)"
            R"("minInt":1,"mult":0},"maxTaken":60,"mod":0,"name":"Default","new":{"bury":true,"delays":[1,10],)"
            R"("initialFactor":2500,"ints":[1,4,0],"order":1,"perDay":20,"separate":true},"replayq":true,)"
            R"("rev":{"bury":true,"ease4":1.3,"fuzz":0.05,"hardFactor":1.2,"ivlFct":1,"maxIvl":36500,)"
            R"("perDay":200},"timer":0,"usn":0}})");
}

TEST(Collection, DecksDocumentHoldsTheDefaultDeckFirst) {
  const std::string text = decks_json({{"a", AnkiDeck{"Languages::French", 1500000000007}}}, 1'700'000'000'999);
  // rfind from position 0 is a starts-with test: the default deck must open the text.
  EXPECT_EQ(text.rfind(R"({"1":{"browserCollapsed":false,)", 0), 0u) << text;
  const json decks = json::parse(text);
  EXPECT_EQ(decks["1"]["name"], "Default");
  EXPECT_EQ(decks["1"]["mod"], 0);
  EXPECT_EQ(decks["1500000000007"]["name"], "Languages::French");
  // The export time of 1,700,000,000,999 ms becomes the deck's mod in whole seconds,
  // 1,700,000,000.
  EXPECT_EQ(decks["1500000000007"]["mod"], 1'700'000'000);
  EXPECT_EQ(decks["1500000000007"]["usn"], -1);
}

using tessalo::test::PrintTo;

// The input times are milliseconds since the epoch; crt, the expected result, is in seconds.
struct ClockCase {
  const char* name;
  std::int64_t now_ms;
  std::int64_t utc_offset_seconds;
  std::vector<std::int64_t> review_ms;
  std::vector<std::int64_t> card_ms;
  std::int64_t crt;
};

class CreationTime : public testing::TestWithParam<ClockCase> {};

TEST_P(CreationTime, IsFourInTheMorningOfTheDayBeforeTheEarliestLocalDay) {
  const ClockCase& c = GetParam();
  Source source;
  source.now_ms = c.now_ms;
  source.utc_offset_seconds = c.utc_offset_seconds;
  for (std::int64_t at : c.review_ms) source.reviews.push_back({std::nullopt, "c", at, 3, 0});
  for (std::int64_t at : c.card_ms) source.cards.push_back({"c", "n", "d", 0, false, at, std::nullopt});
  EXPECT_EQ(creation_time(source), c.crt);
}

// FromTheClock traced: 1,700,000,000,000 ms is 1,700,000,000 s. Adding 3600 gives local
// 1,700,003,600, whose day starts at 1,699,920,000. 04:00 of the day before is 1,699,848,000
// local, which is 1,699,844,400 UTC. WestOfUtc: local -18,000 s falls on day -1, so 04:00 of the
// day before is -158,400 local, -140,400 UTC.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationTime,
    testing::Values(
        // 2023-11-14 22:13:20 UTC; local (UTC+1) day 2023-11-14 -> 2023-11-13 04:00 local.
        ClockCase{"FromTheClock", 1'700'000'000'000, 3600, {}, {}, 1'699'844'400},
        // The earliest card, 2023-11-03 08:26:40 UTC -> 2023-11-02 04:00 local.
        ClockCase{
            "FromTheEarliestCard", 1'700'000'000'000, 3600, {1'699'500'000'000}, {1'699'000'000'000}, 1'698'894'000},
        ClockCase{
            "FromTheEarliestReview", 1'700'000'000'000, 0, {1'699'000'000'000}, {1'699'500'000'000}, 1'698'897'600},
        // 1 ms before the epoch lies on 1969-12-31: floors go towards minus infinity.
        ClockCase{"NegativeTimesRoundDown", -1, 0, {}, {}, -158'400},
        ClockCase{"WestOfUtc", 0, -18'000, {}, {}, -86'400 + 18'000 - 72'000}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// Even with no cards the export defines the Basic type, and the configuration names it as the
// current model.
TEST(Collection, EmptyExportStillHasTheBasicNoteType) {
  Source source;
  source.now_ms = 1'700'000'000'000;
  const DeckPlan decks(source, std::nullopt);
  NoteTypes types;
  const auto result = tables(source, decks, types, 5, {});
  ASSERT_EQ(result.size(), 5u);
  ASSERT_EQ(types.list().size(), 1u);
  EXPECT_EQ(types.list()[0].id, basic_id);
  // Column 8 of the first table's single row holds the configuration document, and column 1 holds
  // the 5 passed to tables.
  const auto& col = result[0].rows.at(0).values;
  EXPECT_EQ(json::parse(std::get<std::string>(col[8]))["curModel"], std::to_string(basic_id));
  EXPECT_EQ(std::get<std::int64_t>(col[1]), 5);
}

// Rows handed over out of order (30, 10, 20) come back sorted by rowid.
TEST(Collection, RowsAreSortedByRowId) {
  Source source;
  const DeckPlan decks(source, std::nullopt);
  NoteTypes types;
  Rows rows;
  rows.revlog = {{30, {}}, {10, {}}, {20, {}}};
  const auto result = tables(source, decks, types, 0, std::move(rows));
  std::vector<std::int64_t> ids;
  for (const auto& row : result[3].rows) ids.push_back(row.rowid);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{10, 20, 30}));
  // Table 4 has no rowid column, while table 1 uses its column 0 as the rowid.
  EXPECT_EQ(result[4].rowid_column, std::nullopt);
  EXPECT_EQ(result[1].rowid_column, 0u);
}

}  // namespace anki_collection_test
}  // namespace tessalo::core::anki_collection
