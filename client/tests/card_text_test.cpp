// Card faces through the real engine: the question and answer of each kind of card, and the
// styled text card faces draw, with card text that must never be read as markup.
#include "kit/CardText.h"
#include "RecordBuilders.h"

#include <gtest/gtest.h>

namespace tessalo::test {
namespace {

// The colour passed for bold runs; the expected strings below carry it literally in each font tag.
const QString kInk = QStringLiteral("#17191c");

// Builds a cloze card for the given ordinal. A null text leaves the text as the card builder set
// it, which the AbsentText case relies on, and the extra stays absent unless given.
wire::Card cloze(const char* text, qint64 ordinal, std::optional<QString> extra = std::nullopt) {
  auto c = card("c", "d", "cloze", ordinal);
  if (text != nullptr) c.text = QString::fromUtf8(text);
  c.extra = std::move(extra);
  return c;
}

// A picture card never has a question, even with a front set. Its answer is its extra, or an empty
// string when there is none.
TEST(CardFaces, PictureCardHasNoQuestionAndAnswersWithItsExtra) {
  auto picture = card("p", "d", "image_occlusion", 1);
  picture.front = QStringLiteral("ignored");
  EXPECT_EQ(markedQuestion(picture), std::nullopt);
  EXPECT_EQ(markedAnswer(picture), QString());
  picture.extra = QStringLiteral("The sun");
  EXPECT_EQ(markedAnswer(picture), QStringLiteral("The sun"));
}

// Star marks pass through unchanged here; making them bold is the job of CardText::styled.
TEST(CardFaces, BasicCardMissingFieldsAreAbsentQuestionAndEmptyAnswer) {
  auto basic = card("b", "d", "basic");
  EXPECT_EQ(markedQuestion(basic), std::nullopt);
  EXPECT_EQ(markedAnswer(basic), QString());
  basic.front = QStringLiteral("**el** perro");
  basic.back = QStringLiteral("the dog");
  EXPECT_EQ(markedQuestion(basic), QStringLiteral("**el** perro"));
  EXPECT_EQ(markedAnswer(basic), QStringLiteral("the dog"));
}

// The question is optional so a case can tell an absent question from an empty one. Every cloze
// case expects a present question, even for empty or absent text.
struct ClozeCase {
  const char* name;
  wire::Card card;
  std::optional<QString> question;
  QString answer;
};

// Lets GoogleTest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const ClozeCase& c, std::ostream* out) { *out << c.name; }

class ClozeFaces : public ::testing::TestWithParam<ClozeCase> {};

TEST_P(ClozeFaces, RendersTheCardsDeletion) {
  EXPECT_EQ(markedQuestion(GetParam().card), GetParam().question);
  EXPECT_EQ(markedAnswer(GetParam().card), GetParam().answer);
}

// With ordinal 2 on "{{c1::Oxygen}} and {{c2::carbon}}", deletion c2 becomes [...] in the question
// and [carbon] in the answer, while c1 shows as plain text. An ordinal outside 1 to 65535 hides
// nothing, and an extra joins the answer after one blank line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClozeFaces,
    ::testing::Values(
        ClozeCase{"AnswerAloneWithoutTrailingBlankLine", cloze("{{c1::Paris}} is big", 1), QStringLiteral("[...] is big"),
                  QStringLiteral("[Paris] is big")},
        ClozeCase{"ExtraAfterABlankLine", cloze("{{c1::Paris}} is big", 1, QStringLiteral("Since 508")),
                  QStringLiteral("[...] is big"), QStringLiteral("[Paris] is big\n\nSince 508")},
        ClozeCase{"EmptyRenderedAnswerGivesTheExtraAlone", cloze("", 1, QStringLiteral("Only this")), QString(),
                  QStringLiteral("Only this")},
        ClozeCase{"AbsentTextRendersFromTheEmptyText", cloze(nullptr, 1), QString(), QString()},
        ClozeCase{"SecondDeletionShowsTheFirst", cloze("{{c1::Oxygen}} and {{c2::carbon}}", 2),
                  QStringLiteral("Oxygen and [...]"), QStringLiteral("Oxygen and [carbon]")},
        // 65537 would be ordinal 1 after a wrap: the card must not show deletion 1.
        ClozeCase{"OrdinalPastSixteenBitsShowsNoDeletion", cloze("{{c1::Paris}} is big", 65537),
                  QStringLiteral("Paris is big"), QStringLiteral("Paris is big")},
        ClozeCase{"NegativeOrdinalShowsNoDeletion", cloze("{{c1::Paris}} is big", -65535),
                  QStringLiteral("Paris is big"), QStringLiteral("Paris is big")},
        ClozeCase{"LargestOrdinalStillRenders", cloze("{{c65535::Paris}} is big", 65535),
                  QStringLiteral("[...] is big"), QStringLiteral("[Paris] is big")}),
    [](const auto& info) { return std::string(info.param.name); });

struct StyledCase {
  const char* name;
  const char* text;
  std::optional<QString> key;
  const char* styled;
};

void PrintTo(const StyledCase& c, std::ostream* out) { *out << c.name; }

class StyledText : public ::testing::TestWithParam<StyledCase> {};

TEST_P(StyledText, EscapesRunsAndBoldsMarkedOnes) {
  EXPECT_EQ(CardText::styled(QString::fromUtf8(GetParam().text), GetParam().key, kInk),
            QString::fromUtf8(GetParam().styled));
}

// For "a   b" the first space stays plain and the next two become &#160;, so HTML does not fold
// them, while spaces that open a line are all kept that way. Both \r\n and \n give one <br>, and
// the key "walk" bolds the whole word "walked".
INSTANTIATE_TEST_SUITE_P(
    Cases, StyledText,
    ::testing::Values(
        StyledCase{"EmptyTextIsEmpty", "", std::nullopt, ""},
        StyledCase{"PlainTextIsOneRegularRun", "the dog", std::nullopt, "the dog"},
        StyledCase{"MarkedRunIsBoldInInk", "a **big** dog", std::nullopt,
                   "a <b><font color=\"#17191c\">big</font></b> dog"},
        StyledCase{"KeyFormIsBold", "She walked home", QStringLiteral("walk"),
                   "She <b><font color=\"#17191c\">walked</font></b> home"},
        StyledCase{"MarkupOfTheCardIsShownNotApplied", "<b>x</b> & <img src=\"file:///etc/passwd\">", std::nullopt,
                   "&lt;b&gt;x&lt;/b&gt; &amp; &lt;img src=&quot;file:///etc/passwd&quot;&gt;"},
        StyledCase{"MarkupInsideABoldRunIsEscapedToo", "**<i>x</i>**", std::nullopt,
                   "<b><font color=\"#17191c\">&lt;i&gt;x&lt;/i&gt;</font></b>"},
        StyledCase{"LineBreaksSurvive", "one\ntwo\r\nthree", std::nullopt, "one<br>two<br>three"},
        StyledCase{"RepeatedSpacesSurvive", "a   b", std::nullopt, "a &#160;&#160;b"},
        StyledCase{"SpaceAtTheStartOfALineSurvives", "a\n  b", std::nullopt, "a<br>&#160;&#160;b"},
        StyledCase{"SpacesAcrossARunBoundaryFoldOnce", "a **b** c", std::nullopt,
                   "a <b><font color=\"#17191c\">b</font></b> c"}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour is escaped like card text, so a colour value cannot close the attribute and add
// markup.
TEST(StyledText, BoldColourIsEscaped) {
  EXPECT_EQ(CardText::styled(QStringLiteral("**x**"), std::nullopt, u"\"><i>"),
            QStringLiteral("<b><font color=\"&quot;&gt;&lt;i&gt;\">x</font></b>"));
}

}  // namespace
}  // namespace tessalo::test
