/*
 * Tests the markup functions: splitting text on paired "**" markers into alternating plain and
 * bold spans, finding word ranges in UTF-8 text, reducing a word to a base, bolding the forms of a
 * key word or phrase, and comparing word forms. Each test is a gtest parameter table whose rows
 * are named by their first field. Span results are turned into tagged strings so a row's expected
 * value reads like the output. Every span result also passes a shape check before its text is
 * compared.
 */
#include "markup.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessalo::core::markup {
namespace markup_test {

// Spans written as text with bold runs in <b>...</b>, so a table row reads like the result.
std::string tagged(const std::vector<Span>& spans) {
  std::string out;
  // Bold spans are wrapped and plain ones copied as they are, so {a, bold b, c} becomes
  // "a<b>b</b>c"; an empty list gives an empty string.
  for (const auto& span : spans) out += span.bold ? "<b>" + span.text + "</b>" : span.text;
  return out;
}

// What every span list must satisfy, whatever the input.
void expect_well_formed(const std::vector<Span>& spans) {
  // No span may be empty, and neighbours must differ in boldness, so touching runs of the same
  // kind have to arrive already merged into one span; an empty list passes.
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_FALSE(spans[i].text.empty()) << "span " << i;
    if (i > 0) {
      EXPECT_NE(spans[i].bold, spans[i - 1].bold) << "span " << i;
    }
  }
}

using tessalo::test::PrintTo;

// One row holds the input text, its expected spans in tagged form, and the text plain() should
// return, with paired markers removed and unpaired ones kept.
struct SpansCase {
  const char* name;
  std::string text;
  std::string spans;  // tagged
  std::string plain;
};

class Spans : public testing::TestWithParam<SpansCase> {};

// Both spans() and plain() run on the same text, so they must agree on which markers pair.
TEST_P(Spans, PairMarkersFromTheLeft) {
  const auto result = spans(GetParam().text);
  expect_well_formed(result);
  EXPECT_EQ(tagged(result), GetParam().spans);
  EXPECT_EQ(plain(GetParam().text), GetParam().plain);
}

// Markers pair from the left, and a pair with nothing between it stays literal. In odd_asterisks,
// "a***b***c" splits as a, **, *b, **, *c, so the bold run is "*b". Bytes that are not valid UTF-8
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Markers, Spans,
    testing::Values(SpansCase{"no_marker", "abc", "abc", "abc"}, SpansCase{"empty", "", "", ""},
                    SpansCase{"bold_middle", "a**b**c", "a<b>b</b>c", "abc"},
                    SpansCase{"unpaired_marker", "a**b", "a**b", "a**b"},
                    SpansCase{"whole_text_bold", "**b**", "<b>b</b>", "b"},
                    SpansCase{"empty_pair_is_literal", "a****b", "a****b", "a****b"},
                    SpansCase{"third_marker_unpaired", "a**b**c**d", "a<b>b</b>c**d", "abc**d"},
                    SpansCase{"leading_marker_alone", "**a", "**a", "**a"},
                    SpansCase{"trailing_marker_alone", "a**", "a**", "a**"},
                    SpansCase{"only_a_marker", "**", "**", "**"},
                    SpansCase{"only_an_empty_pair", "****", "****", "****"},
                    SpansCase{"three_markers_side_by_side", "******", "******", "******"},
                    SpansCase{"spaced_bold", "x **y** z", "x <b>y</b> z", "x y z"},
                    // An empty plain piece between two bold ones joins them into one span.
                    SpansCase{"bold_runs_touching", "a**b****c**d", "a<b>bc</b>d", "abcd"},
                    SpansCase{"odd_asterisks", "a***b***c", "a<b>*b</b>*c", "a*b*c"},
                    SpansCase{"multibyte_at_both_edges", "é**ñ**ü", "é<b>ñ</b>ü", "éñü"},
                    SpansCase{"multibyte_run_at_start", "**日本**語", "<b>日本</b>語", "日本語"},
                    SpansCase{"ill_formed_bytes_kept", "\xff**\xfe\xe2\x82**",
                              "\xff<b>\xfe\xe2\x82</b>", "\xff\xfe\xe2\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WordsCase {
  const char* name;
  std::string text;
  std::vector<std::string> words;
};

class Words : public testing::TestWithParam<WordsCase> {};

// words() yields begin and end byte offsets into the text, which are turned back into substrings
// here for comparison.
TEST_P(Words, RunOverLettersDigitsAndInnerJoiners) {
  const auto& text = GetParam().text;
  std::vector<std::string> found;
  for (const auto& word : words(text))
    found.push_back(text.substr(word.begin, word.end - word.begin));
  EXPECT_EQ(found, GetParam().words);
}

// An apostrophe, right quote or hyphen stays in a word only with word characters on both sides; at
// an edge, doubled, or next to a space, it ends the word and is dropped. A byte that is not valid
// UTF-8 ends a word, as does a truncated sequence at the end.
INSTANTIATE_TEST_SUITE_P(
    Unicode, Words,
    testing::Values(
        WordsCase{"apostrophe_inside", "it's", {"it's"}},
        WordsCase{"hyphen_inside", "well-known", {"well-known"}},
        WordsCase{"right_quote_inside", "it\u2019s", {"it\u2019s"}},
        WordsCase{"spaced_hyphen_is_a_gap", "rock - solid", {"rock", "solid"}},
        WordsCase{"joiner_at_the_end_is_left_out", "end- 'quoted'", {"end", "quoted"}},
        WordsCase{"two_joiners_end_the_word", "a''b", {"a", "b"}},
        WordsCase{"digits_and_number_letters", "x\u00B2 42 \u216B", {"x\u00B2", "42", "\u216B"}},
        // Devanagari vowel signs are combining marks with the Alphabetic property.
        WordsCase{"alphabetic_combining_marks_stay_inside", "यह किताब", {"यह", "किताब"}},
        // A combining acute accent is not alphanumeric, so it ends the word before it.
        WordsCase{"non_alphabetic_combining_mark_splits", "cafe\u0301 noir", {"cafe", "noir"}},
        WordsCase{"ill_formed_byte_splits",
                  "ab\xff"
                  "cd",
                  {"ab", "cd"}},
        WordsCase{"joiner_before_ill_formed_byte", "a'\xff", {"a"}},
        WordsCase{"truncated_sequence_at_end", "ab\xe2\x82", {"ab"}},
        WordsCase{"no_words", " ,.!? ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// base is nullopt when the word is too short to have one.
struct StemCase {
  const char* name;
  std::string word;
  std::optional<std::string> base;
};

class Stems : public testing::TestWithParam<StemCase> {};

TEST_P(Stems, RemoveAtMostOneSuffix) { EXPECT_EQ(Stem::of(GetParam().word).base, GetParam().base); }

// Lengths count characters, not bytes, so ñoñ has three and no base. In these rows a suffix comes
// off only when at least four characters remain: walks gives walk, but cats and nation stay whole.
// Both ies and a final y come off, leaving stud.
INSTANTIATE_TEST_SUITE_P(
    Bases, Stems,
    testing::Values(
        StemCase{"short_word_has_no_base", "run", std::nullopt},
        StemCase{"three_multibyte_characters_have_no_base", "ñoñ", std::nullopt},
        StemCase{"ies_before_y", "studies", "stud"}, StemCase{"y_removed", "study", "stud"},
        StemCase{"nothing_to_remove", "stop", "stop"}, StemCase{"ing_removed", "running", "runn"},
        StemCase{"ness_removed", "happiness", "happi"},
        StemCase{"suffix_left_when_too_little_remains", "nation", "nation"},
        StemCase{"plural_s_removed", "walks", "walk"}, StemCase{"double_s_kept", "glass", "glass"},
        StemCase{"us_kept", "bonus", "bonus"}, StemCase{"short_plural_kept", "cats", "cats"},
        // Four characters but five bytes: too short once "s" is gone.
        StemCase{"characters_counted_not_bytes", "ñoes", "ñoes"},
        StemCase{"multibyte_base", "ñandúes", "ñandú"}),
    [](const auto& info) { return std::string(info.param.name); });

// key is nullopt when no key is given; the expected spans are in tagged form.
struct EmphasisCase {
  const char* name;
  std::string text;
  std::optional<std::string> key;
  std::string spans;  // tagged
};

class Emphasis : public testing::TestWithParam<EmphasisCase> {};

TEST_P(Emphasis, BoldensTheKeysForms) {
  const auto& param = GetParam();
  // The owned key is passed as a view into param, which outlives the call.
  const auto result =
      emphasize(param.text, param.key ? std::optional<std::string_view>(*param.key) : std::nullopt);
  expect_well_formed(result);
  EXPECT_EQ(tagged(result), param.spans);
}

// Markup in the text is kept, and the key's forms are bolded on top of it. A one-word key matches
// whole words only, so run finds runs and Run but not reruns or running. A phrase matches across
// any run of white space, tab or no-break space included, but not across a comma or a zero-width
// space. Matches never overlap and never cross a span edge. A key with four words, with no words,
// or with nothing at all is ignored, and markers in the key are stripped.
INSTANTIATE_TEST_SUITE_P(
    Keys, Emphasis,
    testing::Values(
        EmphasisCase{"no_key_keeps_markup", "a **b** c", std::nullopt, "a <b>b</b> c"},
        EmphasisCase{"short_key_takes_only_s_and_es", "runs running reruns", "run",
                     "<b>runs</b> running reruns"},
        EmphasisCase{"base_takes_endings", "She studies; he studied; they are studying.", "study",
                     "She <b>studies</b>; he <b>studied</b>; they are studying."},
        EmphasisCase{"doubled_consonant", "stopped stopping stops", "stop",
                     "<b>stopped</b> <b>stopping</b> <b>stops</b>"},
        EmphasisCase{"case_ignored_text_case_kept", "RUNS and Run", "Run",
                     "<b>RUNS</b> and <b>Run</b>"},
        EmphasisCase{"phrase_over_any_white_space", "He makes up stories; makes \t up; makes, up",
                     "make up", "He <b>makes up</b> stories; <b>makes \t up</b>; makes, up"},
        EmphasisCase{"no_break_space_is_white_space", "makes\u00A0up", "make up",
                     "<b>makes\u00A0up</b>"},
        EmphasisCase{"zero_width_space_is_not", "makes\u200Bup", "make up", "makes\u200Bup"},
        EmphasisCase{"phrase_matches_do_not_overlap", "go go go", "go go", "<b>go go</b> go"},
        EmphasisCase{"four_word_key_ignored", "**x** a b c d", "a b c d", "<b>x</b> a b c d"},
        EmphasisCase{"empty_key_ignored", "**x** run", "", "<b>x</b> run"},
        EmphasisCase{"key_without_words_ignored", "**x** !!", "!!", "<b>x</b> !!"},
        EmphasisCase{"key_markup_stripped", "runs", "**run**", "<b>runs</b>"},
        EmphasisCase{"bold_text_not_reexamined", "**runs** runs", "run", "<b>runs</b> <b>runs</b>"},
        EmphasisCase{"match_joins_touching_bold", "**re**runs", "run", "<b>reruns</b>"},
        EmphasisCase{"match_never_crosses_a_span", "make **x** up", "make up", "make <b>x</b> up"},
        EmphasisCase{"multibyte_letters_around_match", "Él corrió; ÉL CORRIÓ.", "corrió",
                     "Él <b>corrió</b>; ÉL <b>CORRIÓ</b>."},
        // Full lower-casing turns a final capital sigma into the final form ς.
        EmphasisCase{"final_sigma_lower_cased_in_context", "ΟΔΟΣ \u03bf\u03b4\u03bf\u03c2",
                     "\u03bf\u03b4\u03bf\u03c2", "<b>ΟΔΟΣ</b> <b>\u03bf\u03b4\u03bf\u03c2</b>"},
        EmphasisCase{"alphabetic_vowel_signs_inside_match", "यह किताब है", "किताब",
                     "यह <b>किताब</b> है"},
        EmphasisCase{"combining_accent_stays_outside", "Cafe\u0301 au lait", "cafe",
                     "<b>Cafe</b>\u0301 au lait"},
        EmphasisCase{"ill_formed_bytes_around_match", "\xffruns\xff", "run",
                     "\xff<b>runs</b>\xff"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SameWordCase {
  const char* name;
  std::string a;
  std::string b;
  bool same;
};

class SameWord : public testing::TestWithParam<SameWordCase> {};

TEST_P(SameWord, ComparesFormsIgnoringCase) {
  EXPECT_EQ(same_word(GetParam().a, GetParam().b), GetParam().same);
}

// Case is ignored, so run matches RUNS, and Stop matches stopping through the doubled letter. A
// doubled letter with no ending (stopp) is not the same word, and neither is an ending outside the
// accepted list (studying for study).
INSTANTIATE_TEST_SUITE_P(
    Forms, SameWord,
    testing::Values(SameWordCase{"plural", "run", "RUNS", true},
                    SameWordCase{"short_word_other_ending", "run", "running", false},
                    SameWordCase{"doubled_letter", "Stop", "stopping", true},
                    SameWordCase{"doubled_letter_needs_an_ending", "stop", "stopp", false},
                    SameWordCase{"ending_from_the_list", "nation", "nationally", true},
                    SameWordCase{"ending_not_in_the_list", "study", "studying", false},
                    SameWordCase{"different_word", "glass", "grass", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace markup_test
}  // namespace tessalo::core::markup
