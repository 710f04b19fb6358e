// A merge's answers cross the C interface in one buffer that the engine reads in parts, across
// its threads: what it merges, and the exact error a damaged buffer gets, are those of reading
// the buffer front to back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "binding.h"
#include "records.h"
#include "serve.h"
#include "tessalo/engine.h"

namespace tessalo {
namespace merge_entry_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t start_ms = 1'700'000'000'000;
const char* device = "00000000-0000-4000-8000-0000000000aa";

std::string card_id(int index) {
  char text[37];
  std::snprintf(text, sizeof text, "6f1f3c5e-8a0b-4c1d-9e2f-%012x", index % 300);
  return text;
}

// With empty ids, each answer takes 97 bytes after the 4 of the count: 4 + 0 (id), 4 + 36 (card),
// 8 + 1 + 4, 4 + 36 (device).
constexpr std::size_t answer_size = 97;
constexpr std::size_t device_text_at = 4 + 40 + 13 + 4;

std::vector<core::api::Review> answers(int count) {
  std::vector<core::api::Review> list;
  for (int i = 0; i < count; ++i) {
    list.push_back({"", card_id(i), start_ms + std::int64_t{60'000} * i, 3, 5000, device});
  }
  return list;
}

// The status's message, or "merged".
std::string merge_outcome(const Engine& engine, const Bytes& bytes) {
  CallStatus status{};
  tessalo_apple_fn_method_engine_merge(engine.cloneHandle(), binding::lower_bytes(bytes), &status);
  if (status.code == TESSALO_CALL_SUCCESS) return "merged";
  std::string message(reinterpret_cast<const char*>(status.errorBuf.data), status.errorBuf.len);
  CallStatus freed{};
  tessalo_apple_buffer_free(status.errorBuf, &freed);
  return message;
}

// What reading the whole buffer at once, front to back, refuses it with.
std::string front_to_back_failure(const Bytes& bytes) {
  try {
    ffi::ArgumentBuffer buffer(binding::lower_bytes(bytes));
    (void)ffi::lift<std::vector<core::api::Review>>(buffer, "events");
  } catch (const ffi::Panic& panic) {
    return panic.what();
  }
  return "read";
}

TEST(MergeEntry, AnswersThatDoNotReadAsOneAreLeftOutOfEveryPart) {
  std::vector<Review> given, readable;
  // More than one part of the reading, and a batch large enough for the log to spread too.
  for (int i = 0; i < 40'000; ++i) {
    Review review{"", card_id(i), start_ms + std::int64_t{60'000} * i, 3, 5000, device};
    if (i % 97 == 5) review.cardId = "not a card";
    if (i % 101 == 7) review.rating = 9;
    given.push_back(review);
    if (i % 97 != 5 && i % 101 != 7) readable.push_back(review);
  }
  Engine engine(0.9f, 240, std::nullopt);
  EXPECT_EQ(engine.merge(given), readable.size());
  // The readable answers alone, in batches small enough to be read in one part.
  Engine alone(0.9f, 240, std::nullopt);
  for (std::size_t first = 0; first < readable.size(); first += 1000) {
    alone.merge(std::vector<Review>(readable.begin() + static_cast<std::ptrdiff_t>(first),
                                    readable.begin() + static_cast<std::ptrdiff_t>(std::min(readable.size(), first + 1000))));
  }
  EXPECT_EQ(engine.count(), alone.count());
  EXPECT_EQ(engine.fingerprint(), alone.fingerprint());
}

struct Damage {
  const char* name;
  void (*apply)(Bytes&);
};

void PrintTo(const Damage& row, std::ostream* out) { *out << row.name; }

class DamagedAnswers : public testing::TestWithParam<Damage> {};

TEST_P(DamagedAnswers, FailAsReadingFrontToBackWouldAndMergeNothing) {
  Bytes bytes = wire::encode(answers(20'000));
  GetParam().apply(bytes);
  const std::string expected = front_to_back_failure(bytes);
  ASSERT_NE(expected, "read");
  Engine engine(0.9f, 240, std::nullopt);
  EXPECT_EQ(merge_outcome(engine, bytes), expected);
  EXPECT_EQ(engine.count(), 0u);
}

void bad_text_late(Bytes& bytes) { bytes[4 + 17'000 * answer_size + device_text_at] = 0xFF; }
void cut_short(Bytes& bytes) { bytes.resize(bytes.size() - 10); }

INSTANTIATE_TEST_SUITE_P(
    Buffers, DamagedAnswers,
    testing::Values(
        Damage{"BadTextInALatePart", bad_text_late},
        Damage{"BadTextBeforeTheBufferEnds", [](Bytes& b) { bad_text_late(b); cut_short(b); }},
        Damage{"CutShort", cut_short},
        Damage{"JunkAfterTheAnswers", [](Bytes& b) { b.insert(b.end(), {1, 2, 3}); }},
        Damage{"NegativeLengthInAMiddlePart",
               [](Bytes& b) { std::fill_n(b.begin() + 4 + 9'000 * answer_size + 4, 4, 0xFF); }},
        Damage{"CountBeyondTheAnswers", [](Bytes& b) { b[3] = static_cast<std::uint8_t>(b[3] + 1); }}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace merge_entry_test
}  // namespace tessalo
