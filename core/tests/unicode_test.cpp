/*
 * Tests UTF-8 reading, lower-casing and white-space trimming. The Reading cases walk a string with
 * decode_at, which returns a value, a byte length and a well-formedness flag. They compare the
 * result with the expected characters and with scalar_count. to_lower is checked on mappings that
 * depend on context or change length. trim_white_space is checked on Unicode spaces and on
 * ill-formed bytes at either end, which stop the trim.
 */
#include "unicode.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessalo::core::unicode {
namespace unicode_test {

using tessalo::test::PrintTo;

struct ReadingCase {
  const char* name;
  std::string text;
  std::vector<char32_t> characters;  // as read, U+FFFD for each ill-formed subpart
};

class Reading : public testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, ReplacesEachMaximalIllFormedSubpart) {
  const auto& text = GetParam().text;
  std::vector<char32_t> read;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = decode_at(text, at);
    // Every step must consume at least one byte and stay inside the text, so the walk ends exactly
    // at the text's end.
    ASSERT_GE(c.length, 1u);
    ASSERT_LE(at + c.length, text.size());
    // well_formed is false exactly when U+FFFD stands in for bad bytes; an encoded U+FFFD in the
    // input still counts as well formed.
    EXPECT_EQ(c.well_formed, c.value != kReplacement || text.substr(at, c.length) == "\uFFFD");
    read.push_back(c.value);
    at += c.length;
  }
  EXPECT_EQ(read, GetParam().characters);
  // scalar_count must agree with the walk, counting each replaced subpart as one character.
  EXPECT_EQ(scalar_count(text), GetParam().characters.size());
}

constexpr char32_t kR = kReplacement;

// A valid but truncated prefix such as E2 82 collapses into one U+FFFD. A byte that cannot start
// or continue a sequence at its position yields its own U+FFFD. Examples are C0, or a second byte
// outside the range allowed after ED or F4, with each following byte then handled on its own.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Reading,
    testing::Values(ReadingCase{"ascii_and_multibyte", "aé日😀", {U'a', U'é', U'日', U'😀'}},
                    ReadingCase{"real_replacement_character", "\uFFFD", {kR}},
                    ReadingCase{"truncated_at_end", "a\xe2\x82", {U'a', kR}},
                    ReadingCase{"overlong_lead_byte", "\xc0\x80", {kR, kR}},
                    ReadingCase{"surrogate", "\xed\xa0\x80", {kR, kR, kR}},
                    ReadingCase{"above_unicode", "\xf4\x90\x80\x80", {kR, kR, kR, kR}},
                    ReadingCase{"stray_continuation", "\x80z", {kR, U'z'}},
                    ReadingCase{"lead_then_ascii", "\xe2(", {kR, U'('}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases cover accented capitals, a sigma whose form depends on its position, a capital that
// expands to two code points, and non-UTF-8 bytes that pass through unchanged.
TEST(LowerCase, IsTheFullContextualMapping) {
  EXPECT_EQ(to_lower("ÉCOLE"), "école");
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");    // final sigma
  EXPECT_EQ(to_lower("İ"), "i\u0307");    // one character becomes two
  EXPECT_EQ(to_lower("A\xff"), "a\xff");  // ill-formed bytes kept
}

}  // namespace unicode_test
}  // namespace tessalo::core::unicode

namespace tessalo::core {
namespace unicode_test {

using tessalo::test::PrintTo;

struct TrimCase {
  const char* name;
  std::string text;
  std::string expected;
};

class TrimWhiteSpace : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimWhiteSpace, RemovesOnlyWhiteSpaceAtTheEnds) {
  EXPECT_EQ(trim_white_space(GetParam().text), GetParam().expected);
}

// Trimming stops at the first byte from each end that is not part of a whole white-space
// character: U+0085 counts and U+200B does not. Ill-formed bytes such as a lone C3, or E3 80 cut
// short of U+3000, stay and shield any spaces behind them. A space after such a byte is still
// removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimWhiteSpace,
    testing::Values(
        TrimCase{"Empty", "", ""},
        TrimCase{"AsciiSpacesAndLineBreaks", " \t\r\n a b \n", "a b"},
        TrimCase{"OnlyWhiteSpace", "\u00a0\u3000\u2028 ", ""},
        TrimCase{"ThreeByteSpacesAtBothEnds", "\u2000\u3000x\u2000", "x"},
        TrimCase{"NextLineControlIsWhiteSpace", "\u0085x\u0085", "x"},
        TrimCase{"ZeroWidthSpaceIsNot", "\u200bx\u200b", "\u200bx\u200b"},
        TrimCase{"FourByteCharacterAtTheEndStays", " x\U0001F600 ", "x\U0001F600"},
        TrimCase{"InvalidLeadByteStays", "\xff x \xff", "\xff x \xff"},
        TrimCase{"LoneContinuationByteStays", " \x80", "\x80"},
        TrimCase{"TruncatedSequenceStays", "\xe3\x80 x \xe3\x80", "\xe3\x80 x \xe3\x80"},
        TrimCase{"SpaceAfterInvalidByteGoes", "\xc3 ", "\xc3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace unicode_test
}  // namespace tessalo::core
