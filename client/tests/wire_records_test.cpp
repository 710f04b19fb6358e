/*
 * Checks how the server's wire records (cards, reviews, seeds, configs, decks, sync replies,
 * collections, credentials and import records) decode from and encode to JSON through json::decode
 * and json::encode. A failed decode is expected to throw DecodeError, and its description names
 * the member path and the problem. Encoding a value that JSON cannot hold is expected to throw
 * EncodeError. Shared helpers build a minimal card and a one-card collection, so that round trips
 * can be compared as JSON objects rather than as text. Two parameterised suites name their rows
 * through test::rowName.
 */
#include "ServerFixture.h"
#include "RowNames.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace tessalo {
namespace {

using json::decode;

// The smallest card the tests use: five members and no optional one. Several tests compare what is
// written back against this text.
QByteArray minimalCard() {
  return R"({"id":"c1","deck_id":"d1","ordinal":2,"note_type":"basic","tags":""})";
}

// Comparing QJsonObjects ignores key order and spacing, so the encoder's layout does not matter to
// these checks.
QJsonObject objectOf(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Wraps one card in an otherwise empty collection, so a card's decode error can be seen with the
// path prefix the collection adds.
QByteArray collectionWith(const QByteArray& card) {
  return R"({"server_time_ms":1,"config":{"desired_retention":0.9,"day_start_offset_min":240},)"
         R"("decks":[],"seeds":[],"cards":[)" + card + "]}";
}

// Decoding and then encoding must give back exactly the five given members, so an absent optional
// is not written back as null.
TEST(WireRecords, MinimalCardDecodesAndWritesBackOnlyItsFiveMembers) {
  const auto card = decode<Server::Card>(minimalCard());
  EXPECT_EQ(card.id, u"c1");
  EXPECT_EQ(card.ordinal, 2);
  // Each optional converts to false only when it holds nothing, so one check covers all five.
  EXPECT_FALSE(card.front || card.shapes || card.lark || card.report || card.suspended);
  EXPECT_EQ(objectOf(json::encode(card)), objectOf(minimalCard()));
}

TEST(WireRecords, NullOptionalsCountAsAbsent) {
  const auto card = decode<Server::Card>(
      R"({"id":"c1","deck_id":"d1","ordinal":2,"note_type":"basic","tags":"","front":null,"lark":null})");
  EXPECT_FALSE(card.front.has_value());
  EXPECT_FALSE(card.lark.has_value());
}

// A required member missing from one nested card fails the whole collection instead of dropping
// that card, and the message locates it as cards[0].tags.
TEST(WireRecords, CardWithoutTagsMakesTheWholeCollectionUndecodable) {
  const QByteArray card = R"({"id":"c1","deck_id":"d1","ordinal":2,"note_type":"basic"})";
  EXPECT_THROW(decode<Server::Card>(card), DecodeError);
  try {
    decode<Server::Collection>(collectionWith(card));
    FAIL() << "decoded";
  } catch (const DecodeError& error) {
    EXPECT_EQ(error.description(), u"The data could not be read (cards[0].tags: missing).");
  }
}

using tessalo::test::PrintTo;

// One row of the bad-review table: the row's name, the review text, and a fragment that the error
// description must contain.
struct BadMember {
  const char* name;
  QByteArray review;
  const char* problem;
};

class BadReviewMember : public ::testing::TestWithParam<BadMember> {};

// The check is a substring match, so each row needs only the member path and the complaint, not
// the full sentence.
TEST_P(BadReviewMember, IsUndecodable) {
  try {
    decode<Server::Review>(GetParam().review);
    FAIL() << "decoded";
  } catch (const DecodeError& error) {
    EXPECT_TRUE(error.description().contains(QLatin1String(GetParam().problem))) << error.what();
  }
}

// The rows cover these cases: text where a number belongs; a fraction for an integer; 256, one
// past eight bits; a negative duration; 9223372036854775808 (2^63, one past qint64's maximum),
// which is reported as not a whole number rather than out of range; null treated as missing; a
// non-object; and truncated JSON.
INSTANTIATE_TEST_SUITE_P(
    WireRecords, BadReviewMember,
    ::testing::Values(
        BadMember{"RatingAsText", R"({"id":"e","card_id":"c","at_ms":1,"rating":"3","duration_ms":0,"device_id":"d"})", "rating: expected a whole number"},
        BadMember{"FractionalTime", R"({"id":"e","card_id":"c","at_ms":1.5,"rating":3,"duration_ms":0,"device_id":"d"})", "at_ms: expected a whole number"},
        BadMember{"RatingBeyondEightBits", R"({"id":"e","card_id":"c","at_ms":1,"rating":256,"duration_ms":0,"device_id":"d"})", "rating: number out of range"},
        BadMember{"NegativeDuration", R"({"id":"e","card_id":"c","at_ms":1,"rating":3,"duration_ms":-1,"device_id":"d"})", "duration_ms: number out of range"},
        BadMember{"TimeBeyondSixtyFourBits", R"({"id":"e","card_id":"c","at_ms":9223372036854775808,"rating":3,"duration_ms":0,"device_id":"d"})", "at_ms: expected a whole number"},
        BadMember{"NullRequiredId", R"({"id":null,"card_id":"c","at_ms":1,"rating":3,"duration_ms":0,"device_id":"d"})", "id: missing"},
        BadMember{"NotAnObject", R"([1,2])", "expected an object"},
        BadMember{"NotJson", "{\"id\":", "not JSON"}),
    test::rowName<BadMember>);

// 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so times must be written
// and read as integers. The qint64 extremes test both ends of the range.
TEST(WireRecords, SixtyFourBitTimesTravelExactly) {
  for (const qint64 at : {qint64{9007199254740993}, std::numeric_limits<qint64>::max(),
                          std::numeric_limits<qint64>::min()}) {
    // The duration is 4294967295, the largest 32-bit unsigned value, so the top of its range must
    // also survive the round trip.
    const Server::Review review{QStringLiteral("e"), QStringLiteral("c"), at, 4, 4294967295u, QStringLiteral("d")};
    const QByteArray text = json::encode(review);
    EXPECT_TRUE(text.contains("\"at_ms\":" + QByteArray::number(at))) << text.constData();
    EXPECT_EQ(decode<Server::Review>(text), review);
  }
}

// The float 0.9f is not exactly 0.9. Writing the shortest text that reads back to the same float
// gives 0.9 rather than the long decimal of its widened value.
TEST(WireRecords, FloatsAreWrittenInTheirShortestForm) {
  Server::Config config;
  config.desired_retention = 0.9f;
  config.day_start_offset_min = 240;
  config.parameters = QList<float>{0.2172f, 1.1771f, 3.2602f};
  const QByteArray text = json::encode(config);
  EXPECT_TRUE(text.contains("\"desired_retention\":0.9")) << text.constData();
  EXPECT_TRUE(text.contains("[0.2172,1.1771,3.2602]")) << text.constData();
  // Nothing containing "tuned" may be written for this config, whose other members keep their
  // defaults.
  EXPECT_FALSE(text.contains("tuned"));
  const auto back = decode<Server::Config>(text);
  EXPECT_EQ(back.desired_retention, 0.9f);
  EXPECT_EQ(back.parameters, config.parameters);
}

// NaN and infinity have no JSON spelling, so encoding throws rather than writing text that would
// not parse back.
TEST(WireRecords, NumbersJsonCannotHoldAreRefusedWhenEncoding) {
  Server::Card::Shape shape;
  shape.w = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(json::encode(shape), EncodeError);
  Server::Seed seed;
  seed.ease_factor = std::numeric_limits<float>::infinity();
  EXPECT_THROW(json::encode(seed), EncodeError);
}

// 1e300 is far above float's largest finite value (about 3.4e38), so ease_factor cannot hold it
// and decoding fails instead of storing infinity.
TEST(WireRecords, FloatOutOfRangeIsUndecodable) {
  EXPECT_THROW(decode<Server::Seed>(R"({"card_id":"c","ease_factor":1e300,"interval_days":1,)"
                                    R"("last_reviewed_ms":0,"reps":1,"lapses":0})"),
               DecodeError);
}

// One row: the priority word on a deck, and the tier that priorityTier must give for it.
struct TierCase {
  const char* name;
  std::optional<QString> priority;
  std::optional<quint32> tier;
};

class PriorityTier : public ::testing::TestWithParam<TierCase> {};

TEST_P(PriorityTier, FollowsTheExactWord) {
  // The deck is built from seven members in order; only the fifth, the priority, varies between
  // rows.
  Server::Deck deck{"d", "Deck", {}, {}, GetParam().priority, {}, {}};
  EXPECT_EQ(deck.priorityTier(), GetParam().tier);
}

// Only the exact lowercase words map: "first" to tier 0 and "after" to 1. A capitalised word, an
// empty string, any other word or an absent priority gives no tier.
INSTANTIATE_TEST_SUITE_P(WireRecords, PriorityTier,
                         ::testing::Values(TierCase{"First", QStringLiteral("first"), 0u},
                                           TierCase{"After", QStringLiteral("after"), 1u},
                                           TierCase{"CapitalFirst", QStringLiteral("First"), std::nullopt},
                                           TierCase{"Empty", QString(), std::nullopt},
                                           TierCase{"OtherWord", QStringLiteral("later"), std::nullopt},
                                           TierCase{"Absent", std::nullopt, std::nullopt}),
                         test::rowName<TierCase>);

// rejected and held may be absent, but more is required: the second reply lacks it and fails.
TEST(WireRecords, SyncReplyWithoutRejectedAndHeldDecodesButNotWithoutMore) {
  const auto reply = decode<Server::SyncResponse>(
      R"({"accepted":2,"events":[],"more":false,"next_since_ms":7,"server_time_ms":9})");
  EXPECT_FALSE(reply.rejected.has_value());
  EXPECT_FALSE(reply.held.has_value());
  EXPECT_EQ(reply.next_since_ms, 7);
  EXPECT_THROW(decode<Server::SyncResponse>(
                   R"({"accepted":2,"events":[],"next_since_ms":7,"server_time_ms":9})"),
               DecodeError);
}

TEST(WireRecords, LarkWithOnlyACaptionHasNoLink) {
  const auto lark = decode<Server::Card::Lark>(R"({"caption":"A bird"})");
  EXPECT_EQ(lark.caption, u"A bird");
  EXPECT_FALSE(lark.link || lark.link_label);
}

// Members the record does not know, whether at top level or nested inside lark, are skipped when
// decoding and so cannot reappear when encoding.
TEST(WireRecords, UnknownMembersAreIgnoredAndNotWrittenBack) {
  const auto card = decode<Server::Card>(
      R"({"id":"c1","deck_id":"d1","ordinal":2,"note_type":"basic","tags":"","sparkle":true,)"
      R"("lark":{"caption":"x","colour":"red"}})");
  const QByteArray text = json::encode(card);
  EXPECT_FALSE(text.contains("sparkle"));
  EXPECT_FALSE(text.contains("colour"));
}

// can_fix is optional, but seeds is required: the second collection lacks seeds and fails.
TEST(WireRecords, CollectionWithoutCanFixMeansNoFixes) {
  const auto collection = decode<Server::Collection>(collectionWith(minimalCard()));
  EXPECT_FALSE(collection.can_fix.has_value());
  EXPECT_EQ(collection.cards.size(), 1);
  EXPECT_THROW(decode<Server::Collection>(
                   R"({"server_time_ms":1,"config":{"desired_retention":0.9,"day_start_offset_min":0},"decks":[],"cards":[]})"),
               DecodeError);
}

// Unlike the snake_case records, credentials use camelCase keys. The absent fourth member is left
// out of the output, and a base URL with no scheme is refused when decoding.
TEST(WireRecords, CredentialsUseCamelCaseKeysAndAnAbsoluteAddress) {
  const Server::Credentials credentials{QUrl(QStringLiteral("https://example.com/svc/")),
                                        QStringLiteral("dev"), QStringLiteral("tok"), std::nullopt};
  EXPECT_EQ(objectOf(json::encode(credentials)),
            objectOf(R"({"baseURL":"https://example.com/svc/","deviceID":"dev","token":"tok"})"));
  EXPECT_THROW(decode<Server::Credentials>(R"({"baseURL":"example","deviceID":"d","token":"t"})"),
               DecodeError);
}

// Equality and qHash both take optional members into account: setting shapes makes the cards
// differ, and the QSet keeps two of the three entries.
TEST(WireRecords, EqualCardsHashAlikeAndOneOptionalMakesThemDiffer) {
  auto first = decode<Server::Card>(minimalCard());
  auto second = first;
  EXPECT_EQ(first, second);
  EXPECT_EQ(qHash(first), qHash(second));
  second.shapes = QList<Server::Card::Shape>{{1, 0.1, 0.2, 0.3, 0.4}};
  EXPECT_NE(first, second);
  EXPECT_EQ(QSet<Server::Card>({first, second, first}).size(), 2);
}

// Otherwise complete import-record text must fail as a whole when a count the record requires is
// missing.
TEST(WireRecords, ImportRecordMissingACountIsUndecodable) {
  EXPECT_THROW(decode<Server::ImportRecord>(
                   R"({"id":1,"filename":"a.apkg","status":"done","deck_count":1,"note_count":1,)"
                   R"("card_count":1,"review_count":1,"seed_count":1,"created_at":"now"})"),
               DecodeError);
}

}  // namespace
}  // namespace tessalo
