/*
 * Tests the Uuid type and two numeric helpers. Parsing is checked against accepted and refused
 * text forms, and each accepted form must print back as the same canonical lowercase hyphenated
 * string. Generation is checked against the version 5 example and the version 4 bit layout, and
 * ordering must follow unsigned bytes. The numeric tests pin saturating_cast, saturating_round and
 * floor_div on NaN, out-of-range and negative inputs.
 */
#include "uuid.h"

#include <gtest/gtest.h>

#include "numeric.h"
#include "RowNames.h"

namespace tessalo::core {
namespace uuid_test {

// The RFC 4122 DNS namespace UUID, used both as the parse target and as the v5 namespace.
constexpr std::string_view kCanonical = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

using tessalo::test::PrintTo;

struct TextCase {
  const char* name;
  std::string_view text;
  bool accepted;
};

class UuidText : public testing::TestWithParam<TextCase> {};

TEST_P(UuidText, ParsesExactlyTheAcceptedForms) {
  auto parsed = Uuid::parse(GetParam().text);
  ASSERT_EQ(parsed.has_value(), GetParam().accepted);
  if (parsed) {
    EXPECT_EQ(parsed->to_string(), kCanonical);
  }
}

// Accepted forms are a lowercase urn:uuid: prefix, matching braces, and either 32 plain hex digits
// or hyphens at the four standard places. Surrounding spaces and partial or shifted forms are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, UuidText,
    testing::Values(
        TextCase{"hyphenated", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", true},
        TextCase{"upper_case", "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", true},
        TextCase{"plain_hex", "6ba7b8109dad11d180b400c04fd430c8", true},
        TextCase{"braced", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", true},
        TextCase{"urn", "urn:uuid:6ba7b810-9dad-11d1-80b4-00c04fd430c8", true},
        TextCase{"urn_upper_prefix", "URN:UUID:6ba7b810-9dad-11d1-80b4-00c04fd430c8", false},
        TextCase{"leading_space", " 6ba7b810-9dad-11d1-80b4-00c04fd430c8", false},
        TextCase{"misplaced_hyphen", "6ba7b8109-dad-11d1-80b4-00c04fd430c8", false},
        TextCase{"non_hex", "6ba7b810-9dad-11d1-80b4-00c04fd430cg", false},
        TextCase{"half_braced", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8", false},
        TextCase{"empty", "", false},
        TextCase{"hyphens_in_plain", "6ba7b810-9dad11d180b400c04fd430c8", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Uuid, NameBasedMatchesRfc4122Example) {
  // The DNS namespace example: uuid5(NAMESPACE_DNS, "python.org").
  Uuid dns = uuid_constant(kCanonical);
  EXPECT_EQ(Uuid::name_based_v5(dns, "python.org").to_string(),
            "886313e1-3b8a-5372-9b90-0c9aee199e5d");
}

TEST(Uuid, RandomIsVersionFourVariantOne) {
  Uuid a = Uuid::random_v4();
  Uuid b = Uuid::random_v4();
  // Two fresh values differing is a probabilistic check.
  EXPECT_NE(a, b);
  // The high nibble of byte 6 is the version, and the top two bits of byte 8 are the variant,
  // binary 10 for RFC 4122.
  EXPECT_EQ(a.bytes[6] >> 4, 4);
  EXPECT_EQ(a.bytes[8] & 0xC0, 0x80);
}

TEST(Uuid, OrderIsUnsignedByteOrder) {
  Uuid low = *Uuid::parse("7fffffff-ffff-ffff-ffff-ffffffffffff");
  Uuid high = *Uuid::parse("80000000-0000-0000-0000-000000000000");
  // 0x80 must sort above 0x7f, which holds only if bytes compare as unsigned.
  EXPECT_LT(low, high);
  EXPECT_LT(Uuid::nil(), low);
}

TEST(SaturatingCast, IsDefinedForEveryDouble) {
  // NaN maps to 0 and out-of-range values clamp to the target's limits; 9.3e18 is above INT64_MAX,
  // about 9.22e18.
  EXPECT_EQ(saturating_cast<std::uint32_t>(std::nan("")), 0u);
  EXPECT_EQ(saturating_cast<std::uint32_t>(-5.0), 0u);
  EXPECT_EQ(saturating_cast<std::uint32_t>(1e300), UINT32_MAX);
  EXPECT_EQ(saturating_cast<std::int64_t>(INFINITY), INT64_MAX);
  EXPECT_EQ(saturating_cast<std::int64_t>(-INFINITY), INT64_MIN);
  EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), INT64_MAX);
  // Halves round away from zero, not to even.
  EXPECT_EQ(saturating_round<std::int32_t>(2.5), 3);
  EXPECT_EQ(saturating_round<std::int32_t>(-2.5), -3);
}

TEST(FloorDiv, RoundsTowardNegativeInfinity) {
  // Division is floored: -1 gives -1 where C++ truncation gives 0. INT64_MIN, not a multiple of
  // the divisor, lands one below its truncated quotient.
  EXPECT_EQ(floor_div(-1, 86400000), -1);
  EXPECT_EQ(floor_div(0, 86400000), 0);
  EXPECT_EQ(floor_div(86399999, 86400000), 0);
  EXPECT_EQ(floor_div(-86400000, 86400000), -1);
  EXPECT_EQ(floor_div(-86400001, 86400000), -2);
  EXPECT_EQ(floor_div(INT64_MIN, 86400000), INT64_MIN / 86400000 - 1);
}

}  // namespace uuid_test
}  // namespace tessalo::core
