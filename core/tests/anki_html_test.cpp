/*
 * Table-driven tests for three field helpers. html turns plain field text into markup: it escapes
 * markup characters, wraps paired ** runs in bold and turns each line break into <br>. plain_text
 * goes the other way to give sort text: it drops tags, breaks lines at block tags and decodes
 * references. images lists each img tag's src value and where it sits in the field. Each suite
 * pairs a small case struct with a naming function, so gtest reports every case by its name.
 */
#include "anki_html.h"
#include "RowNames.h"

#include <gtest/gtest.h>

namespace tessalo::core::anki_html {
namespace anki_html_test {

using tessalo::test::PrintTo;

struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Becomes the gtest case suffix, so names must be unique within a suite and form valid
// identifiers.
std::string case_name(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class FieldHtml : public testing::TestWithParam<TextCase> {};

// CRLF is one break but LF then CR is two, and a ** with no closing partner is kept as text.
TEST_P(FieldHtml, IsEscapedWithBoldRunsAndLineBreaks) { EXPECT_EQ(html(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldHtml,
    testing::Values(TextCase{"Plain", "hello", "hello"}, TextCase{"Bold", "a **b** c", "a <b>b</b> c"},
                    TextCase{"EveryMarkupCharacter", "<a href='x'>&\"", "&lt;a href=&#39;x&#39;&gt;&amp;&quot;"},
                    TextCase{"LineBreaksOfEveryKind", "a\r\nb\rc\nd\n\re", "a<br>b<br>c<br>d<br><br>e"},
                    TextCase{"BoldAcrossALine", "**x\ny**", "<b>x<br>y</b>"},
                    TextCase{"UnpairedMarkerStays", "**x", "**x"}),
    case_name);

class SortFieldText : public testing::TestWithParam<TextCase> {};

// A break is never emitted at the start or right after another break. Tag names match whole words:
// bold and pre are dropped, tr breaks. References are decoded only after tags are removed, so an
// escaped tag survives as text.
TEST_P(SortFieldText, DropsTagsAndDecodesReferences) { EXPECT_EQ(plain_text(GetParam().input), GetParam().expected); }

// At most nine characters are read between & and ;, so &#00000065; decodes but &#000000065; stays.
// Zero, surrogate and above-U+10FFFF code points stay as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortFieldText,
    testing::Values(TextCase{"InlineTagsDropped", "<b>bold</b> <i>it</i>", "bold it"},
                    TextCase{"BlockTagsBreakLines", "a<br>b<div>c</div><p>d</p>", "a\nb\nc\nd\n"},
                    TextCase{"NoBreakAtTheStartOrTwice", "<div><br>x<br/><BR>y", "x\ny"},
                    TextCase{"TagNamesAreWholeWords", "a<bold>b<pre>c<tr>d", "abc\nd"},
                    TextCase{"UnclosedTagIsText", "a < b<i", "a < b<i"},
                    TextCase{"NamedReferences", "&amp;&lt;&gt;&quot;&apos;&#39;", "&<>\"''"},
                    TextCase{"NoBreakSpaceBecomesSpace", "a&nbsp;b\u00a0c", "a b c"},
                    TextCase{"NumericReferences", "&#233;&#x1F600;&#X41;", "\u00e9\U0001F600A"},
                    TextCase{"UnknownOrInvalidReferencesStay", "&copy; &#xD800; &#0; &#x110000; &; &#x;",
                             "&copy; &#xD800; &#0; &#x110000; &; &#x;"},
                    TextCase{"ReferenceNameAtMostNineCharacters", "&#00000065; &#000000065;", "A &#000000065;"},
                    TextCase{"ReferencesDecodedAfterTags", "&lt;b&gt;x", "<b>x"}),
    case_name);

struct ImageCase {
  const char* name;
  std::string field;
  std::vector<std::string> sources;
};

class PictureSources : public testing::TestWithParam<ImageCase> {};

// Only the decoded values are compared here; the byte ranges get their own test below.
TEST_P(PictureSources, AreFoundInImgTags) {
  std::vector<std::string> found;
  for (const ImageSource& image : images(GetParam().field)) found.push_back(image.value);
  EXPECT_EQ(found, GetParam().sources);
}

// An attribute name counts only after whitespace or a slash, so alt="x"src and data-src never
// match. A > inside quotes does not end the tag, and an unclosed quote runs to the end of the
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSources,
    testing::Values(ImageCase{"DoubleQuoted", R"(x <img src="a.png"> y)", {"a.png"}},
                    ImageCase{"SingleQuotedAnyCase", R"(<IMG class=x SRC='b c.jpg'/>)", {"b c.jpg"}},
                    ImageCase{"UnquotedWithSpacesAroundEquals", R"(<img src = d.gif alt=x>)", {"d.gif"}},
                    ImageCase{"SeveralTagsInOrder", R"(<img src="1"><p><img alt="" src="2">)", {"1", "2"}},
                    ImageCase{"ReferencesDecoded", R"(<img src="a&amp;b.png">)", {"a&b.png"}},
                    ImageCase{"QuotedGreaterThan", R"(<img alt="a>b" src="e.png">)", {"e.png"}},
                    ImageCase{"NameMustFollowSpaceOrSlash", R"(<img alt="x"src="no.png">)", {}},
                    ImageCase{"DataSrcIsNotSrc", R"(<img data-src="no.png">)", {}},
                    ImageCase{"OtherTagsIgnored", R"(<image src="no.png"><imgx src="no">)", {}},
                    ImageCase{"SlashSeparates", R"(<img/src="f.png">)", {"f.png"}},
                    ImageCase{"UnterminatedQuote", R"(<img src="g.png)", {"g.png"}}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// begin and end index the raw field, end one past the last character, so the range keeps the
// quotes and is not decoded, unlike value.
TEST(PictureSources, RangeCoversTheValueAsWritten) {
  const std::string field = R"(<img src='a.png' alt=x><img src=b.png>)";
  const auto found = images(field);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(field.substr(found[0].begin, found[0].end - found[0].begin), "'a.png'");
  EXPECT_EQ(field.substr(found[1].begin, found[1].end - found[1].begin), "b.png");
}

}  // namespace anki_html_test
}  // namespace tessalo::core::anki_html
