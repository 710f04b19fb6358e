#include "unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace tessalo::core {
namespace {

struct TrimCase {
  const char* name;
  std::string text;
  std::string expected;
};

class TrimWhiteSpace : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimWhiteSpace, RemovesOnlyWhiteSpaceAtTheEnds) {
  EXPECT_EQ(trim_white_space(GetParam().text), GetParam().expected);
}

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

}  // namespace
}  // namespace tessalo::core
