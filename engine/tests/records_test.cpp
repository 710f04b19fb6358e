// Records cross from the application's writer to the engine's reader and back from the engine's
// writer to the application's reader; both sides' codecs come from the same table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "binding.h"
#include "records.h"
#include "serve.h"

namespace tessalo {
namespace records_test {

using Bytes = std::vector<std::uint8_t>;

// Encodes with the application's writer and decodes with its result reader, for records that never
// pass through the engine.
template <class App>
App through_application(const App& value) {
  return wire::decode<App, binding::ResultPolicy>(wire::encode(value));
}

// Application writer -> engine reader -> engine writer -> application reader.
template <class App, class EngineSide>
App through_engine(const App& value) {
  // The engine reads the bytes as an argument into its own type, writes that value back, and the
  // application reads it as a result. Any field that either side orders or sizes differently
  // breaks equality.
  auto engine_value = wire::decode<EngineSide, ffi::ArgumentPolicy>(wire::encode(value));
  return wire::decode<App, binding::ResultPolicy>(wire::encode(engine_value));
}

const char* card = "6f1f3c5e-8a0b-4c1d-9e2f-3a4b5c6d7e8f";

TEST(RecordRoundTrip, EngineRecordsSurviveBothSides) {
  // Edge values: a negative time (-5) and the largest uint32_t duration.
  Review review{"id", card, -5, 4, 4294967295u, "device"};
  EXPECT_EQ((through_engine<Review, core::api::Review>(review)), review);
  // -0.0f and the smallest int64_t must come back exactly.
  Seed seed{card, 2.5f, -0.0f, std::numeric_limits<std::int64_t>::min(), 7, 1};
  EXPECT_EQ((through_engine<Seed, core::api::Seed>(seed)), seed);
  StudyCard with_note{card, "note"};
  EXPECT_EQ((through_engine<StudyCard, core::api::StudyCard>(with_note)), with_note);
  // One card carries a note id and one has none, so both optional tags cross inside a sequence.
  PriorityGroup group{3, 20u, {with_note, StudyCard{"x", std::nullopt}}};
  EXPECT_EQ((through_engine<PriorityGroup, core::api::PriorityGroup>(group)), group);
  EventKey key{"id", card, 12};
  EXPECT_EQ((through_engine<EventKey, core::api::EventKey>(key)), key);
  SessionAnswer answer{card, 1};
  EXPECT_EQ((through_engine<SessionAnswer, core::api::SessionAnswer>(answer)), answer);
  // Every optional field is present here; 9u becomes intervalDays and the four numbers become
  // previews.
  CardStatus status{card, 3, 1, -2, 9u, 1.5f, false, true, true, std::vector<std::uint32_t>{1, 2, 3, 4}};
  EXPECT_EQ((through_engine<CardStatus, core::api::CardStatus>(status)), status);
  SessionStep step{false, "c", 2, 1, 5, 1, 9};
  EXPECT_EQ((through_engine<SessionStep, core::api::SessionStep>(step)), step);
  // Both optionals present; the absent case is checked byte by byte below.
  DeckGlance glance{std::uint8_t{100}, std::int64_t{1}};
  EXPECT_EQ((through_engine<DeckGlance, core::api::DeckGlance>(glance)), glance);
  Fit fit{{0.25f, 1e30f}, 1, 2, 3, 400, "InvalidInput"};
  EXPECT_EQ((through_engine<Fit, core::api::Fit>(fit)), fit);
}

TEST(RecordRoundTrip, ApplicationOnlyRecordsSurviveTheirCodec) {
  AnkiExportSummary summary{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(through_application(summary), summary);
  AnkiPlan plan{1, 2, 3, 4, 5, 6, 7, 8, true};
  EXPECT_EQ(through_application(plan), plan);
  // The empty deck name checks that a zero-length string inside a sequence survives.
  AnkiPreview preview{"collection.anki21b", 18, {"Parent::Child", ""}, 1, 2, 3, 4, false, 5, true};
  EXPECT_EQ(through_application(preview), preview);
  ClozeText cloze{"[...] b", "[a] b", true};
  EXPECT_EQ(through_application(cloze), cloze);
  // The example field stays absent, checking that a missing optional survives.
  PronunciationGuide guide{"fr", {GuideRow{"ʁ", "a throaty r", std::nullopt, false}}};
  EXPECT_EQ(through_application(guide), guide);
  TextRun run{"bold", true};
  EXPECT_EQ(through_application(run), run);
}

TEST(RecordEncoding, MatchesTheDocumentedBytes) {
  // An i32 length of 2 in big-endian, then the two bytes, then a tag of 0 for the absent note.
  // With a note, tag 1 is followed by its own length 1 and 'n'.
  EXPECT_EQ(wire::encode(StudyCard{"ab", std::nullopt}), (Bytes{0, 0, 0, 2, 'a', 'b', 0}));
  EXPECT_EQ(wire::encode(StudyCard{"ab", "n"}), (Bytes{0, 0, 0, 2, 'a', 'b', 1, 0, 0, 0, 1, 'n'}));
  // Both optionals absent: two tag bytes.
  EXPECT_EQ(wire::encode(DeckGlance{}), (Bytes{0, 0}));
  // 21 bytes: an empty sequence's zero count (4), four zero u32 fields (16) and the absent failure
  // tag (1).
  EXPECT_EQ(wire::encode(Fit{}), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(wire::encode(std::optional<std::uint32_t>{}), (Bytes{0}));
  // 258 is 0x00000102, so tag 1 is followed by 0, 0, 1, 2.
  EXPECT_EQ(wire::encode(std::optional<std::uint32_t>{258}), (Bytes{1, 0, 0, 1, 2}));
  // 1.0f has the IEEE bits 0x3F800000.
  EXPECT_EQ(wire::encode(1.0f), (Bytes{0x3F, 0x80, 0, 0}));
  EXPECT_EQ(wire::encode(std::int64_t{-2}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
  // BadRating is case 2 as an i32, then its u8 value 7. BadId is case 1, then the string as length
  // 1 and 'x'.
  EXPECT_EQ(ffi::encode_error(core::EngineError::bad_rating(7)), (Bytes{0, 0, 0, 2, 7}));
  EXPECT_EQ(ffi::encode_error(core::EngineError::bad_id("x")), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 'x'}));
}

TEST(RecordEquality, ComparesFloatsNumerically) {
  // The designated initializer leaves every other field at its default, so only stability differs.
  CardStatus positive{.stability = 0.0f};
  CardStatus negative{.stability = -0.0f};
  EXPECT_EQ(positive, negative);
  // Because 0.0 and -0.0 compare equal, their hashes must match as well.
  EXPECT_EQ(std::hash<CardStatus>{}(positive), std::hash<CardStatus>{}(negative));
  CardStatus nan{.stability = std::nanf("")};
  // NaN is unequal even to itself, because the comparison is numeric.
  EXPECT_NE(nan, nan);
  EXPECT_EQ(DeckGlance{}, DeckGlance{});
}

// The value argument only picks the type to read, via decltype. The function returns the engine
// reader's panic message, or "read" if the bytes were accepted. "events" is the argument name that
// appears in the message.
std::string engine_reading_failure(const Bytes& bytes, auto value) {
  try {
    ffi::ArgumentBuffer buffer(binding::lower_bytes(bytes));
    value = ffi::lift<decltype(value)>(buffer, "events");
  } catch (const ffi::Panic& panic) {
    return panic.what();
  }
  return "read";
}

TEST(EngineArgumentReading, RefusesWithTheExactReason) {
  using Reviews = std::vector<core::api::Review>;
  // A count of 0 ends the sequence, leaving 3 unread bytes.
  EXPECT_EQ(engine_reading_failure({0, 0, 0, 0, 1, 2, 3}, Reviews{}),
            "Failed to convert arg 'events':\njunk data left in buffer after lifting (count: 3)");
  // One review is announced, but its first string length needs 4 bytes and only 2 remain.
  EXPECT_EQ(engine_reading_failure({0, 0, 0, 1, 0, 0}, Reviews{}),
            "Failed to convert arg 'events':\nnot enough bytes remaining in buffer (2 < 4)");
  // An optional's tag must be 0 or 1.
  EXPECT_EQ(engine_reading_failure({3}, std::optional<std::uint32_t>{}),
            "Failed to convert arg 'events':\nunexpected tag byte for Option");
  // 0xFFFFFFFE read as an i32 is -2.
  EXPECT_EQ(engine_reading_failure({0xFF, 0xFF, 0xFF, 0xFE}, Reviews{}),
            "Failed to convert arg 'events':\nnegative byte or item count in buffer");
  // One StudyCard whose id is the single byte 0xFF, which UTF-8 never uses; the final 0 would be
  // its note tag.
  EXPECT_EQ(engine_reading_failure({0, 0, 0, 1, 0, 0, 0, 1, 0xFF, 0}, std::vector<core::api::StudyCard>{}),
            "Failed to convert arg 'events':\ninvalid utf-8 sequence in string");
}

}  // namespace records_test
}  // namespace tessalo
