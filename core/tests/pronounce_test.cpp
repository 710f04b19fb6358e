/*
 * Checks the built-in pronunciation key, the parsing of key documents and the guide that explains
 * a transcription symbol by symbol. `key()` supplies the key that `symbols(code)` and `guide(text,
 * language)` read from. `parse_key` builds a key from JSON text and refuses bad documents by
 * throwing `std::logic_error` with a message. The parameterized guide cases only list symbols and
 * their kinds; the expected texts are looked up in `key()` itself, so the literal wording is
 * checked only by `HoldsEveryEntryOfTheKey` and `ExplainedRowsCarryTheKeysTexts`.
 */
#include "pronounce.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessalo::core::pronounce {

// Googletest uses this when it prints a GuideEntry in a failure message. The output is the symbol,
// " mark" for a mark, " unexplained" when sounds_like is empty, and the example when there is one.
void PrintTo(const GuideEntry& row, std::ostream* out) {
  *out << "{" << row.symbol << (row.mark ? " mark" : "") << (row.sounds_like ? "" : " unexplained")
       << (row.example ? " e.g. " + *row.example : "") << "}";
}

namespace pronounce_test {

// The iterator from find_if is dereferenced without a check, so the code must be one the key
// holds. The callers here only pass "es" or "en".
const Language& language_named(std::string_view code) {
  const auto& languages = key().languages;
  return *std::find_if(languages.begin(), languages.end(),
                       [&](const Language& language) { return language.code == code; });
}

TEST(BuiltInKey, HoldsEveryEntryOfTheKey) {
  const auto& built_in = key();
  // The order is fixed: five marks, then Spanish at index 0 and English at index 1. The indexed
  // checks below, and `symbols("es")`, rely on those positions.
  ASSERT_EQ(built_in.marks.size(), 5u);
  ASSERT_EQ(built_in.languages.size(), 2u);
  const auto& spanish = built_in.languages[0];
  const auto& english = built_in.languages[1];
  EXPECT_EQ(spanish.code, "es");
  EXPECT_EQ(spanish.name, "Spanish");
  ASSERT_EQ(spanish.symbols.size(), 32u);
  EXPECT_EQ(english.code, "en");
  EXPECT_EQ(english.name, "American English");
  ASSERT_EQ(english.symbols.size(), 48u);

  EXPECT_EQ(built_in.marks[0],
            (Entry{"ˈ",
                   "The HIGH mark, at the top of the letters: the syllable after it is the main "
                   "stress. Say it a little louder and longer.",
                   std::nullopt}));
  EXPECT_EQ(built_in.marks[4], (Entry{"…", "A blank, where another word goes.", std::nullopt}));
  EXPECT_EQ(spanish.symbols[8],
            (Entry{"d",
                   "The \"d\" in dog, with the tongue on the back of the top teeth. Between vowels "
                   "and at the end of a word it is softer, close to the \"th\" in this.",
                   "dónde"}));
  // Two different characters: the Latin g and the IPA script g (U+0261).
  EXPECT_EQ(spanish.symbols[9].symbol, "g");
  // Positions 9 and 10 hold the two g's next to each other. A guide must therefore match by exact
  // code points, as the script_g_and_latin_g_differ case checks.
  EXPECT_EQ(spanish.symbols[10].symbol, "\u0261");
  EXPECT_EQ(spanish.symbols[21], (Entry{"tʃ", "The \"ch\" in church.", "noche"}));
  EXPECT_EQ(spanish.symbols[31],
            (Entry{"z", "The \"z\" in zoo, heard when an s comes just before b, d, g, l, m or n.",
                   "mismo"}));
  EXPECT_EQ(english.symbols[2], (Entry{"eɪ", "The \"ay\" in say.", std::nullopt}));
  EXPECT_EQ(english.symbols[8],
            (Entry{"ɔ", "The \"aw\" in law. Many Americans say it like the \"a\" in father.",
                   std::nullopt}));
  EXPECT_EQ(english.symbols[47], (Entry{"ʔ", "The catch in the middle of uh-oh.", std::nullopt}));

  // Every Spanish symbol carries an example, but no English symbol or mark does. The guide cases
  // copy `example` from the key and never state it.
  for (const auto& entry : spanish.symbols) EXPECT_TRUE(entry.example) << entry.symbol;
  for (const auto& entry : english.symbols) EXPECT_FALSE(entry.example) << entry.symbol;
  for (const auto& entry : built_in.marks) EXPECT_FALSE(entry.example) << entry.symbol;
}

// The result is the language's symbols followed by the marks: 32 + 5 = 37 entries. Index 31 is
// therefore the last Spanish symbol "z", and back() is the last mark "…".
TEST(BuiltInKey, SymbolsListTheLanguageThenTheMarks) {
  const auto spanish = symbols("es");
  ASSERT_EQ(spanish.size(), 37u);
  EXPECT_EQ(spanish.front(), "a");
  EXPECT_EQ(spanish[31], "z");
  EXPECT_EQ(spanish.back(), "…");
  // The code must match exactly; any other code gives only the marks.
  EXPECT_EQ(symbols("ES"), (std::vector<std::string>{"ˈ", "ˌ", ".", "ː", "…"}));
}

using tessalo::test::PrintTo;

// `name` becomes the generated test's name through the lambda that ends the instantiation.
// `message` must equal what() of the thrown error exactly.
struct KeyDocumentCase {
  const char* name;
  std::string json;
  std::string message;
};

class KeyDocument : public testing::TestWithParam<KeyDocumentCase> {};

// Returning normally from parse_key fails the test. An exception that is not a std::logic_error
// escapes the catch, and googletest reports it as an uncaught exception.
TEST_P(KeyDocument, IsRefusedWithItsReason) {
  try {
    (void)parse_key(GetParam().json);
    FAIL() << "accepted";
  } catch (const std::logic_error& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// Every malformed document shares this one message: bad syntax, wrong types, missing members or
// ill-formed bytes. Only an empty language list gets a message of its own.
constexpr const char* kInvalid = "core/data/ipa-key.json is valid";

// description_missing and empty_symbol also have an empty language list but still get kInvalid.
// The shape of the document is therefore checked before the rule that a language must exist. The
// 0xff byte sits inside a string value and must be refused as ill-formed UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Broken, KeyDocument,
    testing::Values(
        KeyDocumentCase{"not_json", "{\"marks\": [", kInvalid},
        KeyDocumentCase{"not_an_object", "[]", kInvalid},
        KeyDocumentCase{"no_languages", R"({"marks": [], "languages": []})",
                        "the key has a language"},
        KeyDocumentCase{"languages_missing", R"({"marks": []})", kInvalid},
        KeyDocumentCase{"description_missing", R"({"marks": [{"symbol": "ˈ"}], "languages": []})",
                        kInvalid},
        KeyDocumentCase{"empty_symbol",
                        R"({"marks": [{"symbol": "", "sounds_like": "x"}], "languages": []})",
                        kInvalid},
        KeyDocumentCase{"example_not_text",
                        R"({"marks": [], "languages": [{"code": "es", "name": "Spanish",
                           "symbols": [{"symbol": "a", "sounds_like": "x", "example": 1}]}]})",
                        kInvalid},
        KeyDocumentCase{"ill_formed_utf8", "{\"about\": \"\xff\", \"marks\": []}", kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

// Unknown members are skipped at every level: "about" and "version" at the top and "notes" in a
// language. An explicit null example reads as an absent one.
TEST(KeyDocument, IgnoresMembersItDoesNotKnow) {
  const auto parsed = parse_key(R"({"about": "x", "version": 2, "marks": [],
      "languages": [{"code": "es", "name": "Spanish", "notes": [],
                     "symbols": [{"symbol": "a", "sounds_like": "ah", "example": null}]}]})");
  ASSERT_EQ(parsed.languages.size(), 1u);
  EXPECT_EQ(parsed.languages[0].symbols[0], (Entry{"a", "ah", std::nullopt}));
}

// The kind tells the test where to find a row's texts: kSound looks in the chosen language and
// kMark looks in key().marks. kUnexplained keeps both texts empty and the mark flag false.
enum class Kind { kSound, kMark, kUnexplained };

struct Row {
  std::string symbol;
  Kind kind = Kind::kSound;
};

// A missing `language` means no code is passed to guide. `chosen` is the language name guide must
// report.
struct GuideCase {
  const char* name;
  std::string text;
  std::optional<std::string> language;
  std::string chosen;     // the guide's language
  std::vector<Row> rows;  // in order
};

class Guides : public testing::TestWithParam<GuideCase> {};

// Each explained row must carry its own entry's texts from the chosen language or the marks.
TEST_P(Guides, ListEachSymbolOnceSoundsBeforeMarks) {
  const auto& param = GetParam();
  // The string_view refers to the string held in the test parameter, which lives for the whole
  // test.
  const auto result = guide(
      param.text, param.language ? std::optional<std::string_view>(*param.language) : std::nullopt);
  EXPECT_EQ(result.language, param.chosen);
  std::vector<GuideEntry> expected;
  // The reported name is mapped back to a code: only "Spanish" gives "es", and any other name
  // gives "en".
  const auto& language = language_named(param.chosen == "Spanish" ? "es" : "en");
  for (const auto& row : param.rows) {
    GuideEntry entry{row.symbol, std::nullopt, std::nullopt, row.kind == Kind::kMark};
    const auto& entries = row.kind == Kind::kMark ? key().marks : language.symbols;
    if (row.kind != Kind::kUnexplained) {
      const auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const Entry& e) { return e.symbol == row.symbol; });
      // A row the case calls explained must exist in the key. The ASSERT stops at once on a case
      // that is wrong itself, instead of comparing against a bad expectation.
      ASSERT_NE(found, entries.end()) << row.symbol;
      entry.sounds_like = found->sounds_like;
      entry.example = found->example;
    }
    expected.push_back(entry);
  }
  // The whole vectors are compared, so row order, the count, the mark flags and both texts must
  // all agree.
  EXPECT_EQ(result.entries, expected);
}

// These aliases keep the case rows short. A row written as a bare symbol, like {"k"}, keeps the
// default kSound.
constexpr Kind kMark = Kind::kMark;
constexpr Kind kUnexplained = Kind::kUnexplained;

// The cases show the guide's rules. Symbols are matched longest first ("tʃ" is one row), and each
// symbol appears once, with sounds first and marks last, both in first-seen order ("ˌɹiˈænd" lists
// ˌ before ˈ). Three stops form the blank "…", and a fourth adds a break ".". Framing characters
// and spaces are skipped. With no code, or one the key lacks, the language with fewer unexplained
// symbols wins, and a tie goes to Spanish. A code is matched on its part before "-" or "_",
// ignoring case. The trailing cut-off byte sequence adds no second row.
INSTANTIATE_TEST_SUITE_P(
    Transcriptions, Guides,
    testing::Values(
        GuideCase{
            "slashes_and_stress", "/ˈkasa/", "es", "Spanish", {{"k"}, {"a"}, {"s"}, {"ˈ", kMark}}},
        GuideCase{"longest_symbol_first", "tʃ", "en", "American English", {{"tʃ"}}},
        GuideCase{"longest_symbol_in_spanish",
                  "ˈnotʃe",
                  "es",
                  "Spanish",
                  {{"n"}, {"o"}, {"tʃ"}, {"e"}, {"ˈ", kMark}}},
        GuideCase{"diphthong_before_vowel", "seɪ", "en", "American English", {{"s"}, {"eɪ"}}},
        GuideCase{"both_stress_marks",
                  "ˌɹiˈænd",
                  "en",
                  "American English",
                  {{"ɹ"}, {"i"}, {"æ"}, {"n"}, {"d"}, {"ˌ", kMark}, {"ˈ", kMark}}},
        GuideCase{"three_stops_are_the_blank",
                  "la ... kasa",
                  "es",
                  "Spanish",
                  {{"l"}, {"a"}, {"k"}, {"s"}, {"…", kMark}}},
        GuideCase{"four_stops_are_blank_and_break",
                  "a....",
                  "es",
                  "Spanish",
                  {{"a"}, {"…", kMark}, {".", kMark}}},
        GuideCase{"one_stop_is_a_syllable_break",
                  "ka.sa",
                  "es",
                  "Spanish",
                  {{"k"}, {"a"}, {"s"}, {".", kMark}}},
        GuideCase{"length_mark", "kaː", "es", "Spanish", {{"k"}, {"a"}, {"ː", kMark}}},
        GuideCase{"unknown_symbol_among_sounds",
                  "qasa",
                  "es",
                  "Spanish",
                  {{"q", kUnexplained}, {"a"}, {"s"}}},
        GuideCase{"script_g_and_latin_g_differ", "gɡ", "es", "Spanish", {{"g"}, {"\u0261"}}},
        GuideCase{"no_language_fewest_unexplained",
                  "ɹæt",
                  std::nullopt,
                  "American English",
                  {{"ɹ"}, {"æ"}, {"t"}}},
        GuideCase{
            "no_language_tie_goes_to_spanish", "q", std::nullopt, "Spanish", {{"q", kUnexplained}}},
        GuideCase{"empty_text", "", std::nullopt, "Spanish", {}},
        GuideCase{"unknown_code_treated_as_absent",
                  "ɹæt",
                  "fr",
                  "American English",
                  {{"ɹ"}, {"æ"}, {"t"}}},
        GuideCase{"region_after_hyphen",
                  "ɹæt",
                  "es-MX",
                  "Spanish",
                  {{"ɹ", kUnexplained}, {"æ", kUnexplained}, {"t"}}},
        GuideCase{"code_case_and_underscore", "kasa", "ES_es", "Spanish", {{"k"}, {"a"}, {"s"}}},
        GuideCase{"english_by_code", "kasa", "en-US", "American English", {{"k"}, {"a"}, {"s"}}},
        GuideCase{"framing_and_white_space_skipped",
                  "[ˈka,\tsa] (sa)\u00A0/sa/\u3000",
                  "es",
                  "Spanish",
                  {{"k"}, {"a"}, {"s"}, {"ˈ", kMark}}},
        GuideCase{"repeated_symbol_once", "a a a", "es", "Spanish", {{"a"}}},
        // A combining tilde is a character of its own, not part of the vowel before it.
        GuideCase{"combining_mark_is_its_own_symbol",
                  "ka\u0303",
                  "es",
                  "Spanish",
                  {{"k"}, {"a"}, {"\u0303", kUnexplained}}},
        GuideCase{"ill_formed_bytes_read_as_replacement",
                  "\xff"
                  "a\xe2\x82",
                  "es",
                  "Spanish",
                  {{"\uFFFD", kUnexplained}, {"a"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins literal texts from the key, so a change in the key's wording shows up here. The stress mark
// comes first in the text but is entries[3], after the three sounds.
TEST(Guides, ExplainedRowsCarryTheKeysTexts) {
  const auto result = guide("/ˈkasa/", "es");
  ASSERT_EQ(result.entries.size(), 4u);
  EXPECT_EQ(result.entries[1],
            (GuideEntry{"a", "The \"a\" in father, said short.", "casa", false}));
  EXPECT_EQ(result.entries[3].sounds_like,
            "The HIGH mark, at the top of the letters: the syllable after it is the main stress. "
            "Say it a little louder and longer.");
  EXPECT_EQ(guide("tʃ", "en").entries,
            (std::vector<GuideEntry>{{"tʃ", "The \"ch\" in church.", std::nullopt, false}}));
}

}  // namespace pronounce_test
}  // namespace tessalo::core::pronounce
