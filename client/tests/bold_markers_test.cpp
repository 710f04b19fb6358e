// Toggling bold markers on character (grapheme) offsets, and the conversion between those and
// the UTF-16 offsets of text fields.
#include "kit/BoldMarkers.h"

#include <gtest/gtest.h>

namespace tessalo::test {
namespace {

using BoldMarkers::Range;

// One row of the toggle suite: the text is UTF-8 and becomes a QString in the test, selection and
// resultSelection count characters (grapheme clusters) rather than UTF-16 units, and an absent
// result means toggle must give no value at all, in which case resultSelection is not read.
struct ToggleCase {
  const char* name;
  const char* text;
  Range selection;
  std::optional<const char*> result;  // absent: no change
  Range resultSelection = {};

void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }
};

class BoldToggle : public ::testing::TestWithParam<ToggleCase> {};

// Expects no value when the row has no result; otherwise the ASSERT ends the test before an empty
// optional is dereferenced, and then both the new text and the selection inside it must match.
TEST_P(BoldToggle, MarksOrUnmarksExactlyTheWords) {
  const auto& c = GetParam();
  const auto toggled = BoldMarkers::toggle(QString::fromUtf8(c.text), c.selection);
  if (!c.result) {
    EXPECT_EQ(toggled, std::nullopt);
    return;
  }
  ASSERT_TRUE(toggled.has_value());
  EXPECT_EQ(toggled->text, QString::fromUtf8(*c.result));
  EXPECT_EQ(toggled->selection, c.resultSelection);
}

// Worked example for the first row: in "the big dog" the word spans characters 4 to 7, and a
// two-character marker goes in front of it, so the selection stays on the word at 6 to 9; the
// second row undoes exactly that. Blanks or line breaks at the selection's edges stay outside the
// markers, and a caret inside a word or right after it widens to that word.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoldToggle,
    ::testing::Values(
        ToggleCase{"WordInTheMiddle", "the big dog", {4, 7}, "the **big** dog", {6, 9}},
        ToggleCase{"MarkedWordUnmarks", "the **big** dog", {6, 9}, "the big dog", {4, 7}},
        ToggleCase{"BlanksAroundStayOutside", "the big dog", {3, 8}, "the **big** dog", {6, 9}},
        ToggleCase{"NewlinesAroundStayOutside", "a\n big \nb", {1, 8}, "a\n **big** \nb", {5, 8}},
        ToggleCase{"CaretInsideAWordMarksIt", "the big dog", {5, 5}, "the **big** dog", {6, 9}},
        ToggleCase{"CaretAfterTheLastCharacterMarksTheWord", "the big dog", {7, 7}, "the **big** dog", {6, 9}},
        ToggleCase{"CaretBetweenBlanksChangesNothing", "the  dog", {4, 4}, std::nullopt},
        ToggleCase{"OnlyBlanksBetweenBlanksChangesNothing", "a    b", {2, 3}, std::nullopt},
        ToggleCase{"BlanksUpToAWordTakeThatWord", "a   b", {1, 4}, "a   **b**", {6, 7}},
        ToggleCase{"StraightApostropheInsideAWord", "it's here", {1, 1}, "**it's** here", {2, 6}},
        ToggleCase{"CurlyApostropheInsideAWord", "it\u2019s here", {0, 0}, "**it\u2019s** here", {2, 6}},
        ToggleCase{"HyphenInsideAWord", "a well-known fact", {3, 3}, "a **well-known** fact", {4, 14}},
        ToggleCase{"FullStopEndsTheWord", "end.next", {1, 1}, "**end**.next", {2, 5}},
        ToggleCase{"DigitsAreWordCharacters", "page 42 now", {6, 6}, "page **42** now", {7, 9}},
        ToggleCase{"WordWithItsMarkersGetsASecondPair", "a **b** c", {2, 7}, "a ****b**** c", {4, 9}},
        ToggleCase{"StartAtFirstCharacterIsAlwaysWrapped", "**x** y", {0, 5}, "****x**** y", {2, 7}},
        ToggleCase{"StartAtSecondCharacterIsAlwaysWrapped", "*x** y", {1, 2}, "***x**** y", {3, 4}},
        ToggleCase{"MarkersAfterButNotBeforeWraps", "a x** y", {2, 3}, "a **x**** y", {4, 5}},
        ToggleCase{"NonEmptySelectionIsNeverWidened", "the big dog", {5, 6}, "the b**i**g dog", {7, 8}},
        ToggleCase{"SelectionPastTheEndIsCapped", "big", {0, 99}, "**big**", {2, 5}},
        ToggleCase{"NegativeLowerBoundIsClamped", "big", {-4, 3}, "**big**", {2, 5}},
        ToggleCase{"UpperBelowLowerIsACaret", "big dog", {5, 1}, "big **dog**", {6, 9}},
        ToggleCase{"NoSelectionAtTheEndMarksTheLastWord", "the dog", {7, 7}, "the **dog**", {6, 9}},
        ToggleCase{"NoSelectionAtTheEndAfterABlankChangesNothing", "the dog ", {8, 8}, std::nullopt},
        ToggleCase{"EmptyTextChangesNothing", "", {0, 0}, std::nullopt},
        // Characters of several code points count once and are never split.
        ToggleCase{"EmojiWithSkinToneCountsOnce", "hi \U0001F44D\U0001F3FD ok", {3, 4}, "hi **\U0001F44D\U0001F3FD** ok",
                   {5, 6}},
        ToggleCase{"CombiningAccentStaysWithItsLetter", "cafe\u0301 au lait", {0, 0}, "**cafe\u0301** au lait", {2, 6}},
        ToggleCase{"ZwjFamilyCountsOnce", "a \U0001F468\u200D\U0001F469\u200D\U0001F467 b", {2, 3},
                   "a **\U0001F468\u200D\U0001F469\u200D\U0001F467** b", {4, 5}},
        ToggleCase{"LetterAfterAnEmojiCountsFromTheCluster", "\U0001F44D\U0001F3FDab", {2, 2},
                   "\U0001F44D\U0001F3FD**ab**", {3, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// The text holds three characters in seven UTF-16 units: "e" plus the accent takes units 0 and 1,
// the thumbs-up with its tone takes units 2 to 5 as two surrogate pairs, and "x" takes unit 6, so
// character boundaries fall at units 0, 2, 6 and 7.
TEST(BoldOffsets, CharactersAndUtf16UnitsConvertBothWays) {
  // "e" + combining acute, a thumbs-up with a skin tone (4 units), "x".
  const QString text = QString::fromUtf8("e\u0301\U0001F44D\U0001F3FDx");
  // Pins the unit count first, so a surprise in how the literal decodes stops here instead of
  // showing up as wrong offsets.
  ASSERT_EQ(text.size(), 7);
  EXPECT_EQ(BoldMarkers::utf16Offset(text, 0), 0);
  EXPECT_EQ(BoldMarkers::utf16Offset(text, 1), 2);
  EXPECT_EQ(BoldMarkers::utf16Offset(text, 2), 6);
  EXPECT_EQ(BoldMarkers::utf16Offset(text, 3), 7);
  // Character offsets past the last character cap at the text's 7 units.
  EXPECT_EQ(BoldMarkers::utf16Offset(text, 9), 7);
  EXPECT_EQ(BoldMarkers::characterOffset(text, 2), 1);
  EXPECT_EQ(BoldMarkers::characterOffset(text, 6), 2);
  // Inside a character: down to its start, or up to its end.
  EXPECT_EQ(BoldMarkers::characterOffset(text, 1), 0);
  EXPECT_EQ(BoldMarkers::characterOffset(text, 1, true), 1);
  // Unit 4 lies in the middle of the emoji (units 2 to 5): it rounds down to character 1, the
  // emoji's start, or with true up to 2, its end.
  EXPECT_EQ(BoldMarkers::characterOffset(text, 4), 1);
  EXPECT_EQ(BoldMarkers::characterOffset(text, 4, true), 2);
  EXPECT_EQ(BoldMarkers::characterOffset(text, 99), 3);
}

}  // namespace
}  // namespace tessalo::test
