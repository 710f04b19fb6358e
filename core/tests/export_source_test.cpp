/*
 * Tests Source::from_json, which reads an exported collection document into typed records. The
 * inputs are hand-written documents, a table of refused documents with their exact error text,
 * very deep nesting, and random documents written by nlohmann::json. The tests show that a record
 * may be an object or an array of its fields in order, that unknown keys are skipped whatever
 * their value, that null means none in optional fields, and that unwritten fields take defaults. A
 * failure comes back as one message holding a detail with a line and column. The round-trip test
 * builds a random Source, writes it with an independent writer and requires the read-back to
 * compare equal.
 */
#include "export_source.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <random>

namespace tessalo::core {
namespace export_source_test {

using nlohmann::json;

// A document as the application writes it: compact, keys sorted, absent optionals left out.
constexpr std::string_view kWritten =
    R"({"cards":[{"created_ms":3000,"deck_id":"d2","id":"c1","note_id":"n1","ordinal":0,"suspended":true}],)"
    R"("decks":[{"id":"d1","name":"Spanish"},{"id":"d2","name":"Verbs","parent_id":"d1"}],)"
    R"("media":[{"id":"ab12"}],)"
    R"("notes":[{"created_ms":3000,"deck_id":"d2","fields":[["front","hablar"],["back","to \"speak\"\n"]],)"
    R"("id":"n1","media_id":"ab12","note_type":"image_occlusion","shapes":[{"h":0.25,"ord":1,"w":0.5,"x":0,"y":1e-1}],)"
    R"("tags":"verbs"}],"now_ms":1700000000000,)"
    R"("reviews":[{"at_ms":4000,"card_id":"c1","duration_ms":1200,"id":"r1","rating":3}],)"
    R"("utc_offset_seconds":-18000})";

// The keys in kWritten are sorted, so the reader cannot rely on record field order. The x written
// as 0 and the y written as 1e-1 must still read as the doubles 0.0 and 0.1. Everything the
// document leaves out, such as seeds or the note's updated_ms, must equal a default-built value.
TEST(ExportSourceReader, ReadsTheApplicationsDocumentWithUnwrittenFieldsAtDefaults) {
  auto read = Source::from_json(kWritten);
  ASSERT_TRUE(read) << read.error();

  // Starts from a default-built Source so that every field not set below is expected to keep its
  // default.
  Source expected;
  expected.now_ms = 1'700'000'000'000;
  expected.utc_offset_seconds = -18000;
  expected.decks = {{"d1", "Spanish", std::nullopt}, {"d2", "Verbs", "d1"}};
  // The medium has no content_type key, so it reads as none.
  expected.media = {{"ab12", std::nullopt}};
  SourceNote note;
  note.id = "n1";
  note.deck_id = "d2";
  note.note_type = "image_occlusion";
  note.fields = {{"front", "hablar"}, {"back", "to \"speak\"\n"}};
  note.tags = "verbs";
  note.created_ms = 3000;
  note.media_id = "ab12";
  // Shape fields in order are ord, x, y, w and h, matching the keys in kWritten.
  note.shapes = {{1, 0.0, 0.1, 0.5, 0.25}};
  expected.notes = {note};
  // Card fields in order are id, note_id, deck_id, ordinal, suspended, created_ms and updated_ms;
  // updated_ms is unwritten here, so it is none.
  expected.cards = {{"c1", "n1", "d2", 0, true, 3000, std::nullopt}};
  expected.reviews = {{"r1", "c1", 4000, 3, 1200}};
  EXPECT_EQ(*read, expected);
}

// media, reviews, seeds and utc_offset_seconds may all be left out; the lists then read as empty
// and the offset as zero.
TEST(ExportSourceReader, AbsentOptionalListsAndOffsetTakeTheirDefaults) {
  auto read = Source::from_json(R"({"now_ms":5,"decks":[],"notes":[],"cards":[]})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->now_ms, 5);
  EXPECT_EQ(read->utc_offset_seconds, 0);
  EXPECT_TRUE(read->media.empty());
  EXPECT_TRUE(read->reviews.empty());
  EXPECT_TRUE(read->seeds.empty());
}

// Explicit null is accepted wherever a field is optional and reads as none. A review with no
// duration_ms reads it as 0, and an empty fields array gives no fields.
TEST(ExportSourceReader, NullMeansNoneInOptionalFields) {
  auto read = Source::from_json(
      R"({"now_ms":1,"decks":[{"id":"d","name":"D","parent_id":null}],"media":[{"id":"m","content_type":null}],)"
      R"("notes":[{"id":"n","deck_id":"d","note_type":"basic","fields":[],"created_ms":1,"updated_ms":null,)"
      R"("media_id":null}],"cards":[{"id":"c","note_id":"n","deck_id":"d","ordinal":1,"created_ms":1,)"
      R"("updated_ms":null}],"reviews":[{"id":null,"card_id":"c","at_ms":2,"rating":1}]})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->decks[0].parent_id, std::nullopt);
  EXPECT_EQ(read->media[0].content_type, std::nullopt);
  EXPECT_EQ(read->notes[0].updated_ms, std::nullopt);
  EXPECT_EQ(read->notes[0].media_id, std::nullopt);
  EXPECT_TRUE(read->notes[0].fields.empty());
  EXPECT_EQ(read->cards[0].updated_ms, std::nullopt);
  EXPECT_EQ(read->reviews[0].id, std::nullopt);
  EXPECT_EQ(read->reviews[0].duration_ms, 0);
}

// The junk value mixes nested objects and arrays, an escaped quote and brace inside a string,
// null, booleans and an exponent number. Its second key differs from now_ms only in case, so it
// must be skipped as unknown, not taken for now_ms. It is put into every record kind, shapes and
// seeds included.
TEST(ExportSourceReader, UnknownKeysAreSkippedWithAnyValueInEveryRecord) {
  constexpr std::string_view junk = R"("zz":{"a":[1,{"b":[[],{}]},"x\"}"],"c":null},"Now_ms":[true,false,-1.5e3])";
  std::string text = std::string(R"({"now_ms":1,)") + std::string(junk) + R"(,"decks":[{"id":"d",)" +
                     std::string(junk) + R"(,"name":"D"}],"media":[{"id":"m",)" + std::string(junk) +
                     R"(}],"notes":[{)" + std::string(junk) +
                     R"(,"id":"n","deck_id":"d","note_type":"basic","fields":[],"created_ms":1,"shapes":[{"ord":1,)" +
                     std::string(junk) + R"(,"x":1,"y":2,"w":3,"h":4}]}],"cards":[{"id":"c","note_id":"n",)" +
                     std::string(junk) + R"(,"deck_id":"d","ordinal":1,"created_ms":1}],"reviews":[{)" +
                     std::string(junk) + R"(,"card_id":"c","at_ms":2,"rating":1}],"seeds":[{"card_id":"c",)" +
                     std::string(junk) + R"(,"ease_factor":2.5,"interval_days":3,"last_reviewed_ms":4}]})";
  auto read = Source::from_json(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->notes[0].shapes[0], (Shape{1, 1.0, 2.0, 3.0, 4.0}));
  // Seed fields in order are card_id, ease_factor, interval_days, last_reviewed_ms, reps and
  // lapses; the unwritten reps and lapses read as 0.
  EXPECT_EQ(read->seeds[0], (SourceSeed{"c", 2.5, 3, 4, 0, 0}));
}

// The top-level array holds now_ms, utc_offset_seconds, decks, media, notes, cards, reviews and
// seeds in that order. An array may stop before trailing fields that have defaults: the card omits
// updated_ms, the review omits duration_ms and the seed omits reps and lapses. The null first
// element of the review is its id.
TEST(ExportSourceReader, RecordsMayBeArraysOfTheirFieldsInOrder) {
  auto read = Source::from_json(
      R"([7,60,[["d","D"]],[["m","image/gif"]],[["n","d","cloze",[["text","{{c1::x}}"]],{"text":2,"text":5},"t",1,)"
      R"(2,"m",[[1,0.1,0.2,0.3,0.4]],false,true]],[["c","n","d",1,false,9]],[[null,"c",10,4]],[["c",2.5,3,4]]])");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->now_ms, 7);
  EXPECT_EQ(read->utc_offset_seconds, 60);
  EXPECT_EQ(read->media[0].content_type, "image/gif");
  const SourceNote& note = read->notes[0];
  // field_versions is read as a map, so its repeated key keeps the later value, 5. Repeated record
  // fields, by contrast, are refused in the failure table.
  EXPECT_EQ(note.field_versions, (std::map<std::string, std::int64_t>{{"text", 5}}));
  EXPECT_EQ(note.updated_ms, 2);
  EXPECT_TRUE(note.reversed);
  EXPECT_EQ(read->cards[0], (SourceCard{"c", "n", "d", 1, false, 9, std::nullopt}));
  EXPECT_EQ(read->reviews[0], (SourceReview{std::nullopt, "c", 10, 4, 0}));
}

// fields is an ordered list of pairs, not a map, so both "b" entries survive in their original
// positions.
TEST(ExportSourceReader, RepeatedFieldPairsAllKeepTheirOrder) {
  auto read = Source::from_json(
      R"({"now_ms":1,"decks":[],"cards":[],"notes":[{"id":"n","deck_id":"d","note_type":"basic",)"
      R"("fields":[["b","1"],["a","2"],["b","3"]],"created_ms":1}]})");
  ASSERT_TRUE(read) << read.error();
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(read->notes[0].fields, (Pairs{{"b", "1"}, {"a", "2"}, {"b", "3"}}));
}

// Keys are decoded before matching; otherwise the escaped first key would not count as now_ms and
// reading would fail with a missing field. A surrogate-pair escape must become one four-byte UTF-8
// character, and raw UTF-8 in a string passes through unchanged.
TEST(ExportSourceReader, StringEscapesAreDecoded) {
  auto read = Source::from_json(
      R"({"now\u005fms":1,"decks":[{"id":"\u00e9\ud83d\ude00\/\b\f\r\t","name":"caf\u00E9 ☕"}],"notes":[],"cards":[]})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->decks[0].id, "\u00e9\U0001F600/\b\f\r\t");
  EXPECT_EQ(read->decks[0].name, "caf\u00e9 \u2615");
}

// Both int64 extremes must come back exactly, which rules out reading integers through a double.
TEST(ExportSourceReader, IntegersSpanTheSigned64BitRange) {
  auto read = Source::from_json(
      R"({"now_ms":-9223372036854775808,"utc_offset_seconds":9223372036854775807,"decks":[],"notes":[],"cards":[]})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->now_ms, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(read->utc_offset_seconds, std::numeric_limits<std::int64_t>::max());
}

using tessalo::test::PrintTo;

struct FailureCase {
  const char* name;
  std::string text;
  std::string detail;  // the text inside the parentheses
};

class ExportSourceFailure : public testing::TestWithParam<FailureCase> {};

// Every refusal uses the same fixed wrapper, so each row gives only the detail, which ends with a
// 1-based line and column.
TEST_P(ExportSourceFailure, IsRefusedWithItsDetail) {
  auto read = Source::from_json(GetParam().text);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "The collection could not be read for export (" + GetParam().detail + ").");
}

// kCard leaves its object open so that a row can append one more field and close it.
const std::string kCard = R"({"id":"c","note_id":"n","deck_id":"d","ordinal":1,"created_ms":1)";
// kHead leaves the cards array open for a row to fill in and close.
const std::string kHead = R"({"now_ms":1,"decks":[],"notes":[],"cards":[)";

INSTANTIATE_TEST_SUITE_P(
    Documents, ExportSourceFailure,
    testing::Values(
        FailureCase{"empty_text", "", "malformed JSON: unexpected end of text at line 1 column 1"},
        FailureCase{"only_white_space", " \n\t ", "malformed JSON: unexpected end of text at line 2 column 3"},
        FailureCase{"second_value", R"({"now_ms":1,"decks":[],"notes":[],"cards":[]} {})",
                    "text after the value at line 1 column 47"},
        FailureCase{"truncated", R"({"now_ms":1,"decks":[)", "malformed JSON: unexpected end of text at line 1 column 22"},
        FailureCase{"missing_now_ms", R"({"decks":[],"notes":[],"cards":[]})", "missing field \"now_ms\" at line 1 column 34"},
        FailureCase{"key_case_differs", R"({"Now_ms":1,"decks":[],"notes":[],"cards":[]})",
                    "missing field \"now_ms\" at line 1 column 45"},
        FailureCase{"first_missing_note_field_named",
                    R"({"now_ms":1,"decks":[],"cards":[],"notes":[{"id":"n","note_type":"basic","fields":[]}]})",
                    "missing field \"deck_id\" at line 1 column 85"},
        FailureCase{"duplicate_card_id", kHead + kCard + R"(,"id":"again"}]})",
                    "duplicate field \"id\" at line 1 column 109"},
        FailureCase{"top_level_duplicate", R"({"now_ms":1,"now_ms":2})", "duplicate field \"now_ms\" at line 1 column 13"},
        FailureCase{"null_tags",
                    R"({"now_ms":1,"decks":[],"cards":[],"notes":[{"id":"n","deck_id":"d","note_type":"b",)"
                    R"("fields":[],"created_ms":1,"tags":null}]})",
                    "invalid type: found null, expected a string at line 1 column 118"},
        FailureCase{"fractional_rating",
                    kHead + R"(],"reviews":[{"card_id":"c","at_ms":1,"rating":2.0}]})",
                    "invalid type: found floating point 2.0, expected a signed 64-bit integer at line 1 column 91"},
        FailureCase{"exponent_integer", R"({"now_ms":1e3})",
                    "invalid type: found floating point 1e3, expected a signed 64-bit integer at line 1 column 11"},
        FailureCase{"integer_too_large", R"({"now_ms":9223372036854775808})",
                    "invalid value: integer 9223372036854775808 is out of range, expected a signed 64-bit integer at "
                    "line 1 column 11"},
        FailureCase{"integer_too_small", R"({"now_ms":-9223372036854775809})",
                    "invalid value: integer -9223372036854775809 is out of range, expected a signed 64-bit integer at "
                    "line 1 column 11"},
        FailureCase{"number_too_large_for_a_double",
                    R"({"now_ms":1,"decks":[],"notes":[],"cards":[],"seeds":[{"card_id":"c","ease_factor":1e400}]})",
                    "invalid value: number out of range, expected a number at line 1 column 84"},
        FailureCase{"boolean_as_integer", kHead + kCard + R"(,"suspended":1}]})",
                    "invalid type: found integer 1, expected a boolean at line 1 column 121"},
        FailureCase{"string_as_number", R"({"now_ms":"1"})",
                    "invalid type: found a string, expected a signed 64-bit integer at line 1 column 11"},
        FailureCase{"record_as_string", R"({"now_ms":1,"decks":["d"]})",
                    "invalid type: found a string, expected struct SourceDeck at line 1 column 22"},
        FailureCase{"top_level_not_a_record", "42", "invalid type: found integer 42, expected struct Source at line 1 column 1"},
        FailureCase{"list_as_object", R"({"now_ms":1,"decks":{}})",
                    "invalid type: found an object, expected an array at line 1 column 21"},
        FailureCase{"field_pair_of_one",
                    R"({"now_ms":1,"decks":[],"cards":[],"notes":[{"fields":[["front"]]}]})",
                    "invalid length 1, expected an array of two strings at line 1 column 55"},
        FailureCase{"field_pair_of_three",
                    R"({"now_ms":1,"decks":[],"cards":[],"notes":[{"fields":[["a","b","c"]]}]})",
                    "invalid length: more than 2 elements, expected an array of two strings at line 1 column 64"},
        FailureCase{"field_pair_with_a_number",
                    R"({"now_ms":1,"decks":[],"cards":[],"notes":[{"fields":[["a",1]]}]})",
                    "invalid type: found integer 1, expected a string at line 1 column 60"},
        FailureCase{"field_versions_with_text",
                    R"({"now_ms":1,"decks":[],"cards":[],"notes":[{"field_versions":{"a":"1"}}]})",
                    "invalid type: found a string, expected a signed 64-bit integer at line 1 column 67"},
        FailureCase{"array_form_too_short", R"({"now_ms":1,"decks":[["d"]]})",
                    "invalid length 1, expected struct SourceDeck with 3 elements at line 1 column 26"},
        FailureCase{"array_form_too_long", R"({"now_ms":1,"decks":[["d","D",null,4]]})",
                    "invalid length: more than 3 elements, expected struct SourceDeck with 3 elements at line 1 column 36"},
        FailureCase{"trailing_comma", R"({"now_ms":1,})", "malformed JSON: expected a key at line 1 column 13"},
        FailureCase{"leading_zero", R"({"now_ms":01})", "malformed JSON: expected ',' or '}' at line 1 column 12"},
        FailureCase{"bare_word", R"({"now_ms":1,"x":nope})", "malformed JSON: expected a value at line 1 column 17"},
        FailureCase{"raw_control_character", "{\"now_ms\":1,\"x\":\"a\tb\"}",
                    "malformed JSON: control character in a string at line 1 column 19"},
        FailureCase{"lone_surrogate", R"({"x":"\ud800"})", "malformed JSON: lone surrogate in a \\u escape at line 1 column 13"},
        FailureCase{"bad_escape", R"({"x":"\q"})", "malformed JSON: invalid escape at line 1 column 8"},
        FailureCase{"invalid_utf8", "{\"x\":\"\xC3\x28\"}", "malformed JSON: invalid UTF-8 in a string at line 1 column 7"},
        FailureCase{"nul_byte_after_value", std::string(R"({"now_ms":1,"decks":[],"notes":[],"cards":[]})") + '\0',
                    "text after the value at line 1 column 46"},
        FailureCase{"multi_line_position", "{\n  \"now_ms\": 1,\n  \"decks\": [],\n  \"notes\": true\n}",
                    "invalid type: found a boolean, expected an array at line 4 column 12"}),
    [](const auto& info) { return std::string(info.param.name); });

// The unknown key holds 200,000 nested arrays, which the reader must skip without crashing. An
// unclosed run of the same depth of objects must still end as malformed JSON, not as a missing
// field.
TEST(ExportSourceReader, DeeplyNestedSkippedValuesNeitherCrashNorFailWhenWellFormed) {
  constexpr std::size_t depth = 200'000;
  std::string nested = std::string(depth, '[') + std::string(depth, ']');
  auto read = Source::from_json(R"({"now_ms":1,"decks":[],"notes":[],"cards":[],"deep":)" + nested + "}");
  ASSERT_TRUE(read) << read.error();

  auto truncated = Source::from_json(R"({"now_ms":1,"deep":)" + std::string(depth, '{'));
  ASSERT_FALSE(truncated);
  EXPECT_NE(truncated.error().find("malformed JSON"), std::string::npos) << truncated.error();
}

// Nesting where a record belongs fails at the first type mismatch: the deck's array form wants its
// id string first and finds an array.
TEST(ExportSourceReader, DeeplyNestedRecordPositionsFailAsTypes) {
  auto read = Source::from_json(R"({"now_ms":1,"decks":[[[[[[[[]]]]]]]]})");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("expected a string"), std::string::npos) << read.error();
}

// Random documents written by an independent JSON writer read back to the same records.
std::string random_text(std::mt19937_64& random) {
  // The pieces force the writer to escape quotes, backslashes, tabs, newlines and a raw control
  // byte, and they include two-, three- and four-byte UTF-8. A count of 0 to 5 pieces makes empty
  // strings common.
  static constexpr std::string_view pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\n", "\t", "\x01", "é", "€", "😀", "::"};
  std::string out;
  for (std::size_t n = random() % 6; n > 0; --n) out += pieces[random() % std::size(pieces)];
  return out;
}

template <class T>
std::optional<T> maybe(std::mt19937_64& random, T value) {
  return random() % 2 ? std::optional<T>(std::move(value)) : std::nullopt;
}

Source random_source(std::mt19937_64& random) {
  // A random 64-bit value shifted right by 0 to 63 bits yields magnitudes from the full int64
  // range down to 0 or -1.
  auto integer = [&] { return static_cast<std::int64_t>(random()) >> (random() % 64); };
  // Scaling by a power of two from 2^-60 to 2^19 gives tiny fractions, mid-sized values and large
  // numbers.
  auto number = [&] { return std::ldexp(static_cast<double>(integer()), static_cast<int>(random() % 80) - 60); };
  Source s;
  s.now_ms = integer();
  s.utc_offset_seconds = integer();
  // Braced initialiser lists evaluate left to right, so each seed yields the same sequence of
  // records every time.
  for (std::size_t i = random() % 4; i > 0; --i) s.decks.push_back({random_text(random), random_text(random), maybe(random, random_text(random))});
  for (std::size_t i = random() % 3; i > 0; --i) s.media.push_back({random_text(random), maybe(random, random_text(random))});
  for (std::size_t i = random() % 4; i > 0; --i) {
    SourceNote n;
    n.id = random_text(random);
    n.deck_id = random_text(random);
    n.note_type = random_text(random);
    for (std::size_t f = random() % 4; f > 0; --f) n.fields.emplace_back(random_text(random), random_text(random));
    // field_versions is a map, so a repeated random key overwrites the earlier entry, as the
    // reader would.
    for (std::size_t f = random() % 3; f > 0; --f) n.field_versions[random_text(random)] = integer();
    n.tags = random_text(random);
    n.created_ms = integer();
    n.updated_ms = maybe(random, integer());
    n.media_id = maybe(random, random_text(random));
    for (std::size_t f = random() % 3; f > 0; --f) n.shapes.push_back({integer(), number(), number(), number(), number()});
    n.deleted = random() % 2;
    n.reversed = random() % 2;
    s.notes.push_back(n);
  }
  for (std::size_t i = random() % 4; i > 0; --i) {
    // The positions follow the card's field order: id, note_id, deck_id, ordinal, suspended,
    // created_ms and updated_ms.
    s.cards.push_back({random_text(random), random_text(random), random_text(random), integer(), random() % 2 == 0,
                       integer(), maybe(random, integer())});
  }
  for (std::size_t i = random() % 4; i > 0; --i) {
    s.reviews.push_back({maybe(random, random_text(random)), random_text(random), integer(), integer(), integer()});
  }
  for (std::size_t i = random() % 3; i > 0; --i) {
    s.seeds.push_back({random_text(random), number(), integer(), integer(), integer(), integer()});
  }
  return s;
}

template <class T>
void put_optional(json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

// Writes every record as an object with all of its fields through nlohmann::json, independently of
// the reader's own code. Each list is set to an empty array first, so empty lists are still
// written.
json to_json(const Source& s) {
  json doc = {{"now_ms", s.now_ms}, {"utc_offset_seconds", s.utc_offset_seconds}};
  doc["decks"] = json::array();
  for (const auto& d : s.decks) {
    json o = {{"id", d.id}, {"name", d.name}};
    put_optional(o, "parent_id", d.parent_id);
    doc["decks"].push_back(o);
  }
  doc["media"] = json::array();
  for (const auto& m : s.media) {
    json o = {{"id", m.id}};
    put_optional(o, "content_type", m.content_type);
    doc["media"].push_back(o);
  }
  doc["notes"] = json::array();
  for (const auto& n : s.notes) {
    json fields = json::array();
    // Each field pair becomes a two-element array, the only form the reader accepts for fields.
    for (const auto& [k, v] : n.fields) fields.push_back({k, v});
    json shapes = json::array();
    for (const auto& sh : n.shapes) shapes.push_back({{"ord", sh.ord}, {"x", sh.x}, {"y", sh.y}, {"w", sh.w}, {"h", sh.h}});
    json o = {{"id", n.id},         {"deck_id", n.deck_id},       {"note_type", n.note_type},
              {"fields", fields},   {"field_versions", n.field_versions}, {"tags", n.tags},
              {"created_ms", n.created_ms}, {"shapes", shapes}, {"deleted", n.deleted}, {"reversed", n.reversed}};
    put_optional(o, "updated_ms", n.updated_ms);
    put_optional(o, "media_id", n.media_id);
    doc["notes"].push_back(o);
  }
  doc["cards"] = json::array();
  for (const auto& c : s.cards) {
    json o = {{"id", c.id},           {"note_id", c.note_id},       {"deck_id", c.deck_id},
              {"ordinal", c.ordinal}, {"suspended", c.suspended}, {"created_ms", c.created_ms}};
    put_optional(o, "updated_ms", c.updated_ms);
    doc["cards"].push_back(o);
  }
  doc["reviews"] = json::array();
  for (const auto& r : s.reviews) {
    json o = {{"card_id", r.card_id}, {"at_ms", r.at_ms}, {"rating", r.rating}, {"duration_ms", r.duration_ms}};
    put_optional(o, "id", r.id);
    doc["reviews"].push_back(o);
  }
  doc["seeds"] = json::array();
  for (const auto& e : s.seeds) {
    doc["seeds"].push_back({{"card_id", e.card_id},
                            {"ease_factor", e.ease_factor},
                            {"interval_days", e.interval_days},
                            {"last_reviewed_ms", e.last_reviewed_ms},
                            {"reps", e.reps},
                            {"lapses", e.lapses}});
  }
  return doc;
}

TEST(ExportSourceReader, RandomDocumentsFromAnIndependentWriterReadBackEqual) {
  // A fixed seed makes all 300 documents identical on every run, so a failure can be reproduced.
  std::mt19937_64 random(20261212);
  for (int round = 0; round < 300; ++round) {
    Source source = random_source(random);
    // Every third round is indented by 2 and the others are compact, so whitespace and newlines
    // between tokens are covered.
    std::string text = to_json(source).dump(round % 3 == 0 ? 2 : -1);
    auto read = Source::from_json(text);
    ASSERT_TRUE(read) << read.error() << "\n" << text;
    // Doubles compare exactly, so the reader must turn each number the writer printed back into
    // the very value that was written.
    ASSERT_EQ(*read, source) << text;
  }
}

}  // namespace export_source_test
}  // namespace tessalo::core
