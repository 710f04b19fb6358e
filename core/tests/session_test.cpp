/*
 * Checks the session layer through its public calls. SessionCard::parse turns card and group text
 * into ids. session::next replays a list of answers against the first round to find the current
 * step, and session::arrange orders a round's cards. Small cases are built from id() and single(),
 * larger ones come from a JSON reference file as parameterised tests, and the last tests check
 * arrangement properties across many days and rounds rather than exact orders.
 */
#include "session.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "build_paths.h"

namespace tessalo::core {
namespace session_test {

// Dereferences the parse result without checking it, so only text the cases know to be valid UUID
// text may be passed.
Uuid id(std::string_view text) { return *Uuid::parse(text); }

// Overwrites the last byte of a fixed id with n, so numbers 0 to 255 give distinct cards. Card and
// group are the same id, so every such card sits alone in its group.
SessionCard single(int n) {
  Uuid card = id("00000000-0000-4000-8000-000000000000");
  card.bytes[15] = static_cast<std::uint8_t>(n);
  return {card, card};
}

// --- SessionCard::parse

using tessalo::test::PrintTo;

struct ParseCase {
  const char* name;
  const char* card;
  // Absent means no group text is passed at all, which differs from passing an empty string.
  std::optional<const char*> group;
  std::optional<const char*> expected_group;  // absent: the card itself
};

class SessionCardParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SessionCardParse, GivesTheGroup) {
  const ParseCase& c = GetParam();
  std::optional<std::string_view> group;
  if (c.group) group = *c.group;
  auto parsed = SessionCard::parse(c.card, group);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->card, id(c.card));
  EXPECT_EQ(parsed->group, c.expected_group ? id(*c.expected_group) : id(c.card));
}

constexpr const char* card_text = "8b9e2f8a-3c41-4d6e-9a0b-1c2d3e4f5a6b";
// Expected name-based ids computed independently with Python's uuid.uuid5(NAMESPACE_OID, ...).
constexpr const char* abc_group = "7697a46f-b283-5da3-8e7c-62c11c03dd9e";

// White space alone, ASCII or Unicode, counts as no group, so the group falls back to the card.
// Group text that is UUID text gives that UUID, even when braced, upper-case or padded. Any other
// text gives the name-based id of the text after Unicode white space is trimmed from both ends. So
// padded "abc" matches plain "abc", while inner spaces or a leading zero-width space change the
// id. The card itself may be upper-case URN text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionCardParse,
    testing::Values(
        ParseCase{"NoGroupText", card_text, std::nullopt, std::nullopt},
        ParseCase{"EmptyGroupText", card_text, "", std::nullopt},
        ParseCase{"SpacesOnly", card_text, "   ", std::nullopt},
        ParseCase{"UnicodeWhiteSpaceOnly", card_text, "\u00a0\u3000\n\u2029", std::nullopt},
        ParseCase{"UuidWithSurroundingSpaces", card_text,
                  "  {0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D}\t",
                  "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d"},
        ParseCase{"PlainTextIsNameBased", card_text, "abc", abc_group},
        ParseCase{"UnicodeWhiteSpaceIsTrimmed", card_text, "\u3000\u00a0abc\u2003\u0085",
                  abc_group},
        ParseCase{"InnerSpaceIsKept", card_text, " a b ", "1eb8f382-5c00-517a-82c0-c9a6b240e6d5"},
        ParseCase{"ZeroWidthSpaceIsNotWhiteSpace", card_text, "\u200babc",
                  "a397e0e5-e506-5923-9fc8-393c7509adf8"},
        ParseCase{"UpperCaseUrnCard", "urn:uuid:8B9E2F8A-3C41-4D6E-9A0B-1C2D3E4F5A6B", "abc",
                  abc_group}),
    [](const auto& info) { return std::string(info.param.name); });

// Card text is not trimmed: a leading space makes the card absent, whereas the same padding on
// group text is accepted.
TEST(SessionCardParse, CardThatIsNotUuidTextIsAbsent) {
  EXPECT_FALSE(SessionCard::parse("not-a-card", "abc"));
  EXPECT_FALSE(SessionCard::parse(" 8b9e2f8a-3c41-4d6e-9a0b-1c2d3e4f5a6b", std::nullopt));
  EXPECT_FALSE(SessionCard::parse("", std::nullopt));
}

// Neither end of this text is white space, so nothing is trimmed. The invalid UTF-8 bytes are
// hashed as they stand, under the namespace id the parse uses for plain text.
TEST(SessionCardParse, BytesThatAreNotUtf8StayInTheName) {
  std::string group = "\xff abc \xc3";
  auto parsed = SessionCard::parse(card_text, group);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->group, Uuid::name_based_v5(id("6ba7b812-9dad-11d1-80b4-00c04fd430c8"), group));
}

// --- session::next

struct Answer {
  int card;
  Rating rating;
};

struct NextCase {
  const char* name;
  std::vector<int> first;
  std::vector<Answer> answers;
  SessionStep expected;  // card, when present, names a card of `first` through single()
};

class SessionNext : public testing::TestWithParam<NextCase> {};

TEST_P(SessionNext, ReplaysTheAnswers) {
  const NextCase& c = GetParam();
  std::vector<SessionCard> first;
  for (int n : c.first) first.push_back(single(n));
  std::vector<SessionAnswer> answers;
  // Answers name their cards through single() too, so an answer for a number that is not in first
  // matches no card.
  for (const Answer& a : c.answers) answers.emplace_back(single(a.card).card, a.rating);
  EXPECT_EQ(session::next(first, answers, 20434), c.expected);
}

// Arguments follow SessionStep's field order: card, round, index within the round, round size,
// Again answers so far in the round, and answers counted in total.
SessionStep at(int card, std::uint32_t round, std::uint32_t index, std::uint32_t size,
               std::uint32_t missed, std::uint32_t answered) {
  return {single(card), round, index, size, missed, answered};
}

// A finished step has no card and zero index, round size and missed; only the round reached and
// the answers counted carry over.
SessionStep done(std::uint32_t round, std::uint32_t answered) {
  return {std::nullopt, round, 0, 0, 0, answered};
}

constexpr Rating again = Rating::Again, hard = Rating::Hard, good = Rating::Good;

// Only an answer for the card now due counts. In AnswersForAnotherCardAreIgnored, the answer for
// card 2 is skipped because card 1 is due. Good for card 1 counts. Again for card 1 is skipped
// because card 2 is now due, and card 9 matches nothing, giving card 2 at index 1 with one answer
// counted. Cards answered Again form the next round, once each even when repeated. Hard is not
// counted as missed, and answers after the end are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionNext,
    testing::Values(
        NextCase{"EmptyFirstIsDone", {}, {}, done(1, 0)},
        NextCase{"NoAnswersShowsTheFirstCard", {1, 2, 3}, {}, at(1, 1, 0, 3, 0, 0)},
        NextCase{"AgainInTheLastCardStartsRoundTwo",
                 {1, 2, 3}, {{1, good}, {2, again}, {3, good}}, at(2, 2, 0, 1, 0, 3)},
        NextCase{"MissedCardAnsweredEndsTheSession",
                 {1, 2, 3}, {{1, good}, {2, again}, {3, good}, {2, good}}, done(2, 4)},
        NextCase{"MissedCountsWithinTheRound",
                 {1, 2, 3}, {{1, again}, {2, hard}}, at(3, 1, 2, 3, 1, 2)},
        NextCase{"AnswersForAnotherCardAreIgnored",
                 {1, 2}, {{2, good}, {1, good}, {1, again}, {9, again}}, at(2, 1, 1, 2, 0, 1)},
        NextCase{"AllGoodIsDoneInRoundOne",
                 {1, 2}, {{1, good}, {2, Rating::Easy}}, done(1, 2)},
        NextCase{"AnswersAfterTheEndAreIgnored",
                 {1}, {{1, good}, {1, again}, {1, good}}, done(1, 1)},
        NextCase{"AgainEveryRoundKeepsGoing",
                 {1}, {{1, again}, {1, again}, {1, again}}, at(1, 4, 0, 1, 0, 3)},
        NextCase{"RepeatedCardIsShownTwiceInRoundOne",
                 {1, 1, 2}, {{1, good}}, at(1, 1, 1, 3, 0, 1)},
        NextCase{"RepeatedCardMissedTwiceComesBackOnce",
                 {1, 1}, {{1, again}, {1, again}}, at(1, 2, 0, 1, 0, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Reference orders written by testing/reference/session/make_reference.py

nlohmann::json reference() {
  std::ifstream file(std::string(tessalo_testing_dir) + "/reference/session/arrangement.json");
  // With exceptions off, a missing or malformed file parses to a discarded value instead of
  // throwing while the tests are being registered.
  return nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
}

// Each element is a [card, group] pair of UUID strings, and id() assumes both parse.
std::vector<SessionCard> cards_of(const nlohmann::json& pairs) {
  std::vector<SessionCard> cards;
  for (const auto& pair : pairs) {
    cards.push_back({id(pair[0].get<std::string>()), id(pair[1].get<std::string>())});
  }
  return cards;
}

// One case of the reference file; printed by its name only.
struct ReferenceCase {
  nlohmann::json data;
  friend void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.data["name"]; }
};

std::vector<ReferenceCase> reference_cases(const char* kind) {
  nlohmann::json all = reference();
  // When the file is unreadable or lacks this section, one placeholder case named Missing is
  // returned. The suite then still has a test, and it fails on its first assertion with a clear
  // message instead of the suite running nothing.
  if (!all.is_object() || !all.contains(kind)) return {{nlohmann::json{{"name", "Missing"}}}};
  std::vector<ReferenceCase> cases;
  for (const auto& c : all[kind]) cases.push_back({c});
  return cases;
}

std::string case_name(const testing::TestParamInfo<ReferenceCase>& info) {
  return info.param.data["name"].get<std::string>();
}

class ReferenceArrangement : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceArrangement, GivesTheSameOrder) {
  const nlohmann::json& c = GetParam().data;
  ASSERT_TRUE(c.contains("cards")) << "reference file missing or unreadable";
  auto arranged = session::arrange(cards_of(c["cards"]), c["day"].get<std::int64_t>(),
                                   c["round"].get<std::uint32_t>());
  std::vector<std::string> order;
  // Only card ids are compared, as text, to match the file's strings; groups are not checked.
  for (const SessionCard& entry : arranged) order.push_back(entry.card.to_string());
  EXPECT_EQ(order, c["expected"].get<std::vector<std::string>>());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceArrangement,
                         testing::ValuesIn(reference_cases("arrangements")), case_name);

class ReferenceSession : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceSession, ReachesTheSameStep) {
  const nlohmann::json& c = GetParam().data;
  ASSERT_TRUE(c.contains("first")) << "reference file missing or unreadable";
  std::vector<SessionAnswer> answers;
  for (const auto& a : c["answers"]) {
    // The rating is stored as an integer and cast straight to Rating, so the file's numbers must
    // follow the enum's values.
    answers.emplace_back(id(a[0].get<std::string>()), static_cast<Rating>(a[1].get<int>()));
  }
  SessionStep step = session::next(cards_of(c["first"]), answers, c["day"].get<std::int64_t>());
  const nlohmann::json& want = c["step"];
  EXPECT_EQ(step.done(), want["done"].get<bool>());
  EXPECT_EQ(step.round, want["round"].get<std::uint32_t>());
  EXPECT_EQ(step.answered, want["answered"].get<std::uint32_t>());
  // A finished step's card, index, round size and missed are not compared, and card is
  // dereferenced only after this return.
  if (step.done()) return;
  EXPECT_EQ(step.card->card.to_string(), want["card"].get<std::string>());
  EXPECT_EQ(step.index, want["index"].get<std::uint32_t>());
  EXPECT_EQ(step.round_size, want["round_size"].get<std::uint32_t>());
  EXPECT_EQ(step.missed, want["missed"].get<std::uint32_t>());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceSession,
                         testing::ValuesIn(reference_cases("sessions")), case_name);

// --- Properties of the arrangement that hold for any seed

std::vector<SessionCard> siblings_case() {
  // a1, a2, a3 share a note; b1 is alone.
  Uuid a = id("aaaaaaaa-0000-4000-8000-000000000000");
  Uuid b = id("bbbbbbbb-0000-4000-8000-000000000000");
  // These reuse the card ids of single() 1 to 4, but replace their groups so that cards 1 to 3
  // share group a.
  return {{single(1).card, a}, {single(2).card, a}, {single(3).card, a}, {single(4).card, b}};
}

TEST(SessionArrange, GroupHoldingMostCardsStartsAndTheLoneCardFollowsIt) {
  // Three of four cards share a group, so one of them must go first; the lone card then
  // separates it from the other two, which end up adjacent: A B A A on every day.
  for (std::int64_t day = 0; day < 50; ++day) {
    // Round 1 on each day. Only position 1 is checked, which leaves the placement of the three A
    // cards to the day.
    auto arranged = session::arrange(siblings_case(), day, 1);
    ASSERT_EQ(arranged.size(), 4u);
    EXPECT_EQ(arranged[1].card, single(4).card) << "day " << day;
  }
}

TEST(SessionArrange, InputOrderDoesNotMatterButTheDayAndRoundDo) {
  std::vector<SessionCard> cards;
  for (int n = 0; n < 20; ++n) cards.push_back(single(n));
  std::vector<SessionCard> reversed(cards.rbegin(), cards.rend());
  // Twenty single cards, each in its own group, so only the day- and round-seeded order decides.
  // Reversing the input must give the same result, while the next day or round 2 must give a
  // different one.
  auto base = session::arrange(cards, 20434, 1);
  EXPECT_EQ(session::arrange(reversed, 20434, 1), base);
  EXPECT_NE(session::arrange(cards, 20435, 1), base);
  EXPECT_NE(session::arrange(cards, 20434, 2), base);
}

TEST(SessionArrange, NeighboursShareAGroupOnlyWhenNothingElseIsLeft) {
  // 40 cards in 8 groups of uneven size: every pair of equal neighbours must be forced.
  std::vector<SessionCard> cards;
  for (int n = 0; n < 40; ++n) {
    Uuid group = Uuid::nil();
    // Cards 0 to 11 go to group 0 and the rest to n % 8, which adds cards 16, 24 and 32 to group
    // 0. That makes 15 of 40 cards in group 0, four in each of groups 4 to 7 and three in each of
    // groups 1 to 3.
    group.bytes[0] = static_cast<std::uint8_t>(n < 12 ? 0 : n % 8);
    cards.push_back({single(n).card, group});
  }
  for (std::uint32_t round = 1; round <= 20; ++round) {
    auto arranged = session::arrange(cards, 7, round);
    ASSERT_EQ(arranged.size(), cards.size());
    for (std::size_t i = 1; i < arranged.size(); ++i) {
      if (arranged[i].group != arranged[i - 1].group) continue;
      // Scans from i to the end: if a card of another group is still left, putting two cards of
      // the same group side by side at i was not forced.
      bool others_left = std::any_of(arranged.begin() + static_cast<std::ptrdiff_t>(i),
                                     arranged.end(), [&](const SessionCard& c) {
                                       return c.group != arranged[i].group;
                                     });
      EXPECT_FALSE(others_left) << "round " << round << " position " << i;
    }
  }
}

}  // namespace session_test
}  // namespace tessalo::core
