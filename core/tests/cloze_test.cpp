/*
 * Tests the cloze parser, the ordinal lister and the card renderer with table-driven gtest cases,
 * each instance named after its case's name field. Parse cases pin each deletion's ordinal, text,
 * hint and byte range, where end is one past the closing braces, and check that is_cloze agrees
 * with parse. Render cases fix both the question and the answer text for one ordinal. A final
 * exhaustive test compares parse with the separate reference parser on every short text built from
 * brace-related fragments.
 */
#include "cloze.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cloze_reference.h"
#include "RowNames.h"

namespace tessalo::core::cloze {

// gtest finds this overload in the type's own namespace. A present hint is printed in quotes and
// an absent one as the bare word none, so a failure shows the difference between an empty hint and
// no hint.
void PrintTo(const Deletion& deletion, std::ostream* out) {
  *out << "{c" << deletion.ordinal << " text \"" << deletion.text << "\" hint "
       << (deletion.hint ? "\"" + *deletion.hint + "\"" : "none") << " at " << deletion.start
       << ".." << deletion.end << "}";
}

// Lets a failed render comparison show the question, the answer and the present flag side by side
// instead of raw bytes.
void PrintTo(const Rendered& card, std::ostream* out) {
  *out << "{question \"" << card.question << "\" answer \"" << card.answer << "\" present "
       << card.present << "}";
}

namespace cloze_test {

using tessalo::test::PrintTo;

// The name becomes the test-name suffix. An empty deletions list means the text must not count as
// a cloze at all.
struct ParseCase {
  const char* name;
  std::string text;
  std::vector<Deletion> deletions;
};

class Parse : public testing::TestWithParam<ParseCase> {};

// is_cloze must be true exactly when parse finds at least one deletion, so every row checks both
// functions.
TEST_P(Parse, FindsWellFormedDeletionsOnly) {
  EXPECT_EQ(parse(GetParam().text), GetParam().deletions);
  EXPECT_EQ(is_cloze(GetParam().text), !GetParam().deletions.empty());
}

// Offsets are byte counts: "{{c1::Paris::a city}}" is 21 bytes, so the deletion spans 0..21. In
// the multibyte row, 6 bytes of opening, 6 of text, 2 of separator, 9 of hint and 2 of closing
// give 25. Leading zeros only pad the value, so c007 is ordinal 7, while 0 and anything above
// 65535 reject the whole deletion. In extra_opening_brace, the first brace is plain text and the
// deletion starts at byte 1.
INSTANTIATE_TEST_SUITE_P(
    Syntax, Parse,
    testing::Values(
        ParseCase{"text_only", "{{c1::France}}", {{1, "France", std::nullopt, 0, 14}}},
        ParseCase{"hint", "{{c1::Paris::a city}}", {{1, "Paris", "a city", 0, 21}}},
        ParseCase{"empty_hint_is_none", "{{c1::Paris::}}", {{1, "Paris", std::nullopt, 0, 15}}},
        ParseCase{"further_separators_stay_in_hint", "{{c1::a::b::c}}", {{1, "a", "b::c", 0, 15}}},
        ParseCase{"empty_text", "{{c1::}}", {{1, "", std::nullopt, 0, 8}}},
        ParseCase{"largest_ordinal", "{{c65535::x}}", {{65535, "x", std::nullopt, 0, 13}}},
        ParseCase{"leading_zeros", "{{c007::x}}", {{7, "x", std::nullopt, 0, 11}}},
        ParseCase{
            "many_leading_zeros", "{{c000000000000000000001::x}}", {{1, "x", std::nullopt, 0, 29}}},
        ParseCase{"zero_ordinal", "{{c0::x}}", {}},
        ParseCase{"ordinal_too_large", "{{c65536::x}}", {}},
        ParseCase{"huge_ordinal", "{{c99999999999999999999999::x}}", {}},
        ParseCase{"no_digits", "{{c::x}}", {}}, ParseCase{"upper_case_c", "{{C1::x}}", {}},
        ParseCase{"single_colon", "{{c1:x}}", {}}, ParseCase{"unclosed", "{{c1::x", {}},
        ParseCase{"one_closing_brace", "{{c1::x}", {}},
        ParseCase{"digits_reach_the_end", "{{c12345", {}}, ParseCase{"empty", "", {}},
        ParseCase{"extra_opening_brace", "{{{c1::x}}", {{1, "x", std::nullopt, 1, 10}}},
        ParseCase{"extra_closing_brace", "{{c1::x}}}", {{1, "x", std::nullopt, 0, 9}}},
        ParseCase{
            "nested_braces_in_body", "{{c1::a {{b}} c}}", {{1, "a {{b}} c", std::nullopt, 0, 17}}},
        // The inner deletion is body text, and its "::" is the body's first separator.
        ParseCase{"deletion_inside_body_is_body",
                  "{{c1::a {{c2::b}} c}}",
                  {{1, "a {{c2", "b}} c", 0, 21}}},
        ParseCase{
            "unclosed_outer_then_inner", "{{c1::a {{c2::b}}", {{2, "b", std::nullopt, 8, 17}}},
        ParseCase{"lone_brace_pairs_with_nothing", "{{c1::{}}}", {{1, "{", std::nullopt, 0, 9}}},
        ParseCase{"odd_brace_run_in_body", "{{c1::{{{x}}}}", {{1, "{{{x}}", std::nullopt, 0, 14}}},
        ParseCase{"close_right_after_separator", "{{c1::}}}}", {{1, "", std::nullopt, 0, 8}}},
        ParseCase{
            "multibyte_text_and_hint", "{{c1::日本::にほん}}", {{1, "日本", "にほん", 0, 25}}},
        ParseCase{"ill_formed_bytes_in_body",
                  "\xff{{c3::\xfe\xe2}}",
                  {{3, "\xfe\xe2", std::nullopt, 1, 11}}},
        ParseCase{"neighbours_share_an_ordinal",
                  "{{c1::x}}{{c1::y}}",
                  {{1, "x", std::nullopt, 0, 9}, {1, "y", std::nullopt, 9, 18}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ordinals holds the expected list, already sorted and free of repeats.
struct OrdinalsCase {
  const char* name;
  std::string text;
  std::vector<std::uint16_t> ordinals;
};

class Ordinals : public testing::TestWithParam<OrdinalsCase> {};

// Each ordinal appears once, smallest first, whatever the order or repetition in the text. A
// deletion that sits inside another's body is body text and is not counted.
TEST_P(Ordinals, AreDistinctAndAscending) {
  EXPECT_EQ(ordinals(GetParam().text), GetParam().ordinals);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Ordinals,
    testing::Values(
        OrdinalsCase{"repeated_and_out_of_order", "{{c2::x}} {{c1::y}} {{c2::z}}", {1, 2}},
        OrdinalsCase{"none", "no gaps here", {}},
        OrdinalsCase{"nested_deletion_not_counted", "{{c1::a {{c2::b}} c}}", {1}},
        OrdinalsCase{"extremes", "{{c65535::a}}{{c1::b}}", {1, 65535}}),
    [](const auto& info) { return std::string(info.param.name); });

// card is the full expected output for the given ordinal: the question, the answer, and whether
// any deletion had that ordinal.
struct RenderCase {
  const char* name;
  std::string text;
  std::uint16_t ordinal;
  Rendered card;
};

class Render : public testing::TestWithParam<RenderCase> {};

// Deletions with the chosen ordinal become [hint] or [...] in the question and [text] in the
// answer. Other deletions show their bare text, and any text that failed to parse is copied as it
// stands.
TEST_P(Render, MasksTheCardsDeletions) {
  EXPECT_EQ(render(GetParam().text, GetParam().ordinal), GetParam().card);
}

// In repeated_ordinal_all_masked with ordinal 1, the first c1 has no hint and gives [...], the c2
// shows b, and the second c1 gives [h]. The question is therefore "[...] b [h]" and the answer
// "[a] b [c]". An empty hint masks as [...], just like a missing hint.
INSTANTIATE_TEST_SUITE_P(
    Cards, Render,
    testing::Values(
        RenderCase{"masked", "{{c1::France}} is big", 1, {"[...] is big", "[France] is big", true}},
        RenderCase{"other_ordinal_shows_text",
                   "{{c1::France}} is big",
                   2,
                   {"France is big", "France is big", false}},
        RenderCase{"hint_in_question", "{{c1::Paris::a city}}", 1, {"[a city]", "[Paris]", true}},
        RenderCase{"empty_hint_masked_plainly", "{{c1::Paris::}}", 1, {"[...]", "[Paris]", true}},
        RenderCase{"empty_text", "{{c1::}}", 1, {"[...]", "[]", true}},
        RenderCase{"repeated_ordinal_all_masked",
                   "{{c1::a}} {{c2::b}} {{c1::c::h}}",
                   1,
                   {"[...] b [h]", "[a] b [c]", true}},
        RenderCase{"other_deletions_unbracketed",
                   "{{c1::a}} {{c2::b}} {{c1::c}}",
                   2,
                   {"a [...] c", "a [b] c", true}},
        RenderCase{"bold_markers_copied", "**{{c1::x}}**", 1, {"**[...]**", "**[x]**", true}},
        RenderCase{"no_deletion", "plain text", 1, {"plain text", "plain text", false}},
        RenderCase{"ordinal_zero_matches_nothing", "{{c1::x}}", 0, {"x", "x", false}},
        RenderCase{"rejected_syntax_copied",
                   "{{c0::x}} {{c1::y}}",
                   1,
                   {"{{c0::x}} [...]", "{{c0::x}} [y]", true}},
        RenderCase{"ill_formed_bytes_copied",
                   "\xff{{c1::\xfe}}\xe2",
                   1,
                   {"\xff[...]\xe2", "\xff[\xfe]\xe2", true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every text of up to five pieces drawn from the fragments that matter to brace pairing: the
// engine's single-pass closing search must agree with searching afresh from every body.
TEST(Parse, AgreesWithSearchingEachBodyAfresh) {
  // Six fragments cover deletion openers with two ordinals, lone braces, the separator and plain
  // text, which are the pieces that decide how braces pair.
  const std::vector<std::string> pieces = {"{{c1::", "{{c2::", "{", "}", "::", "x"};
  std::vector<std::string> texts = {""};
  // Each round extends only the texts of the previous length, giving 6, 36, 216, 1296 and 7776
  // texts, for 9330 in all.
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const auto& text : texts) {
      for (const auto& piece : pieces) longer.push_back(text + piece);
    }
    for (const auto& text : longer) {
      // ASSERT stops at the first disagreement and prints that text, so one failure does not bury
      // the output under thousands more.
      ASSERT_EQ(parse(text), reference::parse(text)) << text;
    }
    // Moving avoids copying up to 7776 strings; the next round starts only from texts of the
    // current length.
    texts = std::move(longer);
  }
}

}  // namespace cloze_test
}  // namespace tessalo::core::cloze
