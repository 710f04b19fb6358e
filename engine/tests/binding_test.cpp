/*
 * Exercises the binding layer between C++ and the engine's C boundary: reading results out of
 * engine byte buffers, turning call statuses into thrown errors, releasing buffers when a call
 * fails, refusing oversized arguments and counts, and the load-time check of contract version and
 * per-operation checksums. Byte lists become engine buffers through engine_buffer and are read
 * back with lift or read_result, while failure_of reports which BindingError case a read throws.
 * Parameterised tables send malformed results, unreadable error buffers and load cases through one
 * test body each. The load-check tests share the globals fake_version and checksum_reads, and each
 * LoadChecks row resets both before it calls check_library.
 */
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "binding.h"

namespace tessalo::binding {
namespace binding_test {

using Bytes = std::vector<std::uint8_t>;

// Wraps lower_bytes so a test can write a result buffer as a plain byte list; the ByteBuffer it
// returns is what lift and lift_string consume.
ByteBuffer engine_buffer(const Bytes& bytes) { return lower_bytes(bytes); }

// Builds an engine buffer from the bytes and lifts a T from it, so any framing problem in the
// bytes surfaces as the BindingError that lift throws.
template <class T>
T read_result(const Bytes& bytes) {
  return lift<T>(engine_buffer(bytes));
}

// Runs read and returns the kind of the BindingError it throws. A read that throws nothing is
// recorded as a test failure, and the returned unexpectedStatusCode only gives the caller a value
// to compare.
BindingError::Case failure_of(auto&& read) {
  try {
    read();
  } catch (const BindingError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no BindingError";
  return BindingError::Case::unexpectedStatusCode;
}

// An empty result reads as empty text both from a value-initialised ByteBuffer and from one built
// from no bytes.
TEST(ResultReading, EmptyStringResultReadsEmpty) {
  EXPECT_EQ(lift_string(ByteBuffer{}), "");
  EXPECT_EQ(lift_string(engine_buffer({})), "");
}

// Malformed UTF-8 is not an error: each bad sequence becomes U+FFFD, the bytes EF BF BD. In the
// first case C3 opens a two-byte sequence but the next byte is '(', so only C3 is replaced and '('
// is kept. In the second case the truncated sequence becomes a single replacement character.
TEST(ResultReading, InvalidUtf8IsReplaced) {
  EXPECT_EQ(lift_string(engine_buffer({'a', 0xC3, 0x28, 'b'})), "a\xEF\xBF\xBD(b");
  EXPECT_EQ(read_result<std::string>({0, 0, 0, 2, 0xE2, 0x82}), "\xEF\xBF\xBD");
}

// A bool field reads true for a non-zero byte such as 7, not only for 1.
TEST(ResultReading, BoolIsTrueForAnyNonZeroByte) {
  EXPECT_TRUE(read_result<TextRun>({0, 0, 0, 0, 7}).bold);
}

// One row of the malformed-result table: a display name, a read that must throw, and the
// BindingError case it must throw.
struct MalformedResult {
  const char* name;
  std::function<void()> read;
  BindingError::Case expected;
};

// Lets gtest print a row by its name rather than as a raw dump of its bytes, which include a
// std::function.
void PrintTo(const MalformedResult& row, std::ostream* out) { *out << row.name; }

class MalformedResults : public testing::TestWithParam<MalformedResult> {};

// Only the case of the thrown error is compared, not its message.
TEST_P(MalformedResults, RaiseTheirBindingError) {
  EXPECT_EQ(failure_of(GetParam().read), GetParam().expected);
}

// Rows cover the framing checks: bytes left over after a whole value, a length or count that runs
// past the buffer (including a count whose bytes read as negative), an optional tag of 2, and
// engine-error case numbers zero and six, which match no case. The last lambda names each
// generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedResults,
    testing::Values(
        MalformedResult{"OneByteMoreIsIncomplete",
                        [] { read_result<DeckGlance>({0, 0, 0}); },
                        BindingError::Case::incompleteData},
        MalformedResult{"OneByteLessOverflows",
                        [] { read_result<DeckGlance>({0, 1, 0, 0, 0, 0, 0, 0, 0}); },
                        BindingError::Case::bufferOverflow},
        MalformedResult{"StringLongerThanBufferOverflows",
                        [] { read_result<std::string>({0, 0, 0, 9, 'a'}); },
                        BindingError::Case::bufferOverflow},
        MalformedResult{"NegativeCountOverflows",
                        [] { read_result<std::vector<std::string>>({0xFF, 0xFF, 0xFF, 0xFF}); },
                        BindingError::Case::bufferOverflow},
        MalformedResult{"OptionalTagTwo",
                        [] { read_result<std::optional<std::int64_t>>({2}); },
                        BindingError::Case::unexpectedOptionalTag},
        MalformedResult{"EngineErrorCaseSix",
                        [] { read_engine_error(Bytes{0, 0, 0, 6, 0}); },
                        BindingError::Case::unexpectedEnumCase},
        MalformedResult{"EngineErrorCaseZero",
                        [] { read_engine_error(Bytes{0, 0, 0, 0}); },
                        BindingError::Case::unexpectedEnumCase}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the what() text of each case; enginePanic returns the message it was constructed with
// rather than fixed text.
TEST(BindingErrorText, DescribesEachCase) {
  using Case = BindingError::Case;
  EXPECT_STREQ(BindingError(Case::bufferOverflow).what(),
               "Reading the requested value would read past the end of the buffer");
  EXPECT_STREQ(BindingError(Case::incompleteData).what(),
               "The buffer still has data after lifting its containing value");
  EXPECT_STREQ(BindingError(Case::unexpectedOptionalTag).what(), "Unexpected optional tag; should be 0 or 1");
  EXPECT_STREQ(BindingError(Case::unexpectedEnumCase).what(), "Raw enum value doesn't match any cases");
  EXPECT_STREQ(BindingError(Case::unexpectedCallError).what(), "CALL_ERROR but no errorClass specified");
  EXPECT_STREQ(BindingError(Case::enginePanic, "boom").what(), "boom");
}

// Builds a CallStatus with the given code whose errorBuf holds message as an engine buffer, which
// is the shape a failed call leaves behind.
CallStatus status_with(std::int8_t code, const Bytes& message) {
  CallStatus status{};
  status.code = code;
  status.errorBuf = engine_buffer(message);
  return status;
}

// Under can_fail, a CALL_ERROR status has its errorBuf lifted as an EngineError and thrown as that
// type. This payload reads as BadRating(7), and what() renders both the case and the field.
TEST(CallStatusHandling, ErrorOfAFallibleOperationThrowsTheEngineError) {
  CallStatus status = status_with(TESSALO_CALL_ERROR, {0, 0, 0, 2, 7});
  try {
    raise_for_status(status, can_fail);
    FAIL() << "nothing thrown";
  } catch (const EngineError& error) {
    EXPECT_EQ(error, EngineError::BadRating(7));
    EXPECT_STREQ(error.what(), "EngineError.BadRating(value: 7)");
  }
}

// The same payload under cannot_fail is not lifted, because the operation declares no error type;
// the status becomes an unexpectedCallError BindingError instead.
TEST(CallStatusHandling, ErrorOfAnInfallibleOperationIsUnexpected) {
  CallStatus status = status_with(TESSALO_CALL_ERROR, {0, 0, 0, 2, 7});
  EXPECT_EQ(failure_of([&] { raise_for_status(status, cannot_fail); }),
            BindingError::Case::unexpectedCallError);
}

// A panic's errorBuf is read as UTF-8 text with invalid bytes replaced, so FF becomes EF BF BD. An
// empty buffer gives the fixed default message, while the nullptr row further down reads as empty
// text.
TEST(CallStatusHandling, PanicCarriesItsMessageOrTheDefault) {
  CallStatus with_message = status_with(TESSALO_CALL_PANIC, {'b', 'a', 'd', 0xFF});
  try {
    raise_for_status(with_message, can_fail);
  } catch (const BindingError& error) {
    EXPECT_EQ(error.kind(), BindingError::Case::enginePanic);
    EXPECT_STREQ(error.what(), "bad\xEF\xBF\xBD");
  }
  CallStatus without = status_with(TESSALO_CALL_PANIC, {});
  try {
    raise_for_status(without, can_fail);
  } catch (const BindingError& error) {
    EXPECT_STREQ(error.what(), "The engine failed without giving a reason");
  }
}

// Bytes this process holds from malloc, engine buffers included (both sides share the allocator).
std::size_t bytes_in_use() {
  // uordblks counts bytes held in in-use heap chunks and hblkhd counts bytes in mmap'd blocks, so
  // the sum covers a large buffer however malloc chose to serve it.
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// 1 << 20 = 1,048,576 bytes. The leak checks allow half of this as slack: allocator noise stays
// under that bound, but a buffer that was kept would not.
constexpr std::size_t megabyte = 1 << 20;

// An unknown code (9) must still free its error buffer. A one-megabyte buffer is allocated before
// the call; if raise_for_status kept it, usage would end at least a megabyte above before and fail
// the half-megabyte bound.
TEST(CallStatusHandling, UnknownCodeIsUnexpectedAndReleasesTheErrorBuffer) {
  const std::size_t before = bytes_in_use();
  CallStatus status = status_with(9, Bytes(megabyte, 1));
  EXPECT_EQ(failure_of([&] { raise_for_status(status, can_fail); }),
            BindingError::Case::unexpectedStatusCode);
  EXPECT_LT(bytes_in_use(), before + megabyte / 2);
}

// Error buffers the engine cannot have made: they are neither read nor handed back (the engine
// would refuse to release them, which stops the program).
struct UnreadableErrorBuffer {
  const char* name;
  std::int8_t code;
  // Tells raise_for_status which kind of operation it serves, which decides whether a CALL_ERROR
  // is lifted as an EngineError.
  bool can_fail;
  // Built by hand as {capacity, length, data}, so it can hold combinations the engine never
  // produces; the {4, 5, four_bytes} row is reported as 5 bytes in room for 4.
  ByteBuffer buffer;
  BindingError::Case expected;
  // The exact what() text expected, which names the defect found.
  const char* description;
};

void PrintTo(const UnreadableErrorBuffer& row, std::ostream* out) { *out << row.name; }

class UnreadableErrorBuffers : public testing::TestWithParam<UnreadableErrorBuffer> {};

// Passes the hand-made buffer straight to raise_for_status and checks both the case and the full
// message.
TEST_P(UnreadableErrorBuffers, RaiseABindingErrorWithoutReadingThem) {
  const UnreadableErrorBuffer& row = GetParam();
  // Aggregate order is code, then errorBuf, the same order status_with fills in.
  CallStatus status{row.code, row.buffer};
  try {
    raise_for_status(status, row.can_fail);
    FAIL() << "nothing thrown";
  } catch (const BindingError& error) {
    EXPECT_EQ(error.kind(), row.expected);
    EXPECT_STREQ(error.what(), row.description);
  }
}

// Four readable bytes used as data for buffers whose stated length or capacity is larger. Reading
// past them would leave the array, so these rows pass only when the buffer is rejected before it
// is read.
std::uint8_t four_bytes[4] = {0, 0, 0, 2};
// One past the largest count the wire format carries; the expected messages print this value as
// 2147483648.
constexpr std::uint64_t beyond_the_limit = static_cast<std::uint64_t>(wire::max_count) + 1;

// A CALL_ERROR buffer at a null address gives unexpectedStatusCode under both can_fail and
// cannot_fail, so this check comes before the fallibility decision. A length past wire::max_count,
// or a length above capacity, gets the same case. A panic goes through the same size check, but
// its null-address message becomes empty text. An unknown code reports only the code.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableErrorBuffers,
    testing::Values(
        UnreadableErrorBuffer{"ErrorAtNoAddress", TESSALO_CALL_ERROR, can_fail, {5, 5, nullptr},
                              BindingError::Case::unexpectedStatusCode,
                              "The engine answered with an error buffer it cannot have made: 5 bytes in room "
                              "for 5, at no address."},
        UnreadableErrorBuffer{"ErrorOfAnInfallibleOperationAtNoAddress", TESSALO_CALL_ERROR, cannot_fail,
                              {5, 5, nullptr}, BindingError::Case::unexpectedStatusCode,
                              "The engine answered with an error buffer it cannot have made: 5 bytes in room "
                              "for 5, at no address."},
        UnreadableErrorBuffer{"ErrorLongerThanTheInterfaceCarries", TESSALO_CALL_ERROR, can_fail,
                              {beyond_the_limit, beyond_the_limit, four_bytes},
                              BindingError::Case::unexpectedStatusCode,
                              "The engine answered with an error buffer it cannot have made: 2147483648 bytes, "
                              "more than the engine interface carries."},
        UnreadableErrorBuffer{"ErrorLongerThanItsRoom", TESSALO_CALL_ERROR, can_fail, {4, 5, four_bytes},
                              BindingError::Case::unexpectedStatusCode,
                              "The engine answered with an error buffer it cannot have made: 5 bytes in room "
                              "for 4."},
        UnreadableErrorBuffer{"PanicLongerThanTheInterfaceCarries", TESSALO_CALL_PANIC, can_fail,
                              {beyond_the_limit, beyond_the_limit, four_bytes},
                              BindingError::Case::unexpectedStatusCode,
                              "The engine answered with an error buffer it cannot have made: 2147483648 bytes, "
                              "more than the engine interface carries."},
        // A panic's message at no address reads as the empty text.
        UnreadableErrorBuffer{"PanicAtNoAddress", TESSALO_CALL_PANIC, can_fail, {5, 5, nullptr},
                              BindingError::Case::enginePanic, ""},
        UnreadableErrorBuffer{"UnknownCodeAtNoAddress", 9, can_fail, {5, 5, nullptr},
                              BindingError::Case::unexpectedStatusCode,
                              "The engine answered with a call status code this application does not know"}),
    [](const auto& info) { return std::string(info.param.name); });

// A view of 2 GiB and one byte that costs no memory: address space that is never touched.
class Oversize : public testing::Test {
 protected:
  // Maps max_count + 1 bytes as readable, private, anonymous and unreserved. The view exists
  // without backing pages, so lowering has to reject it from its size alone.
  void SetUp() override {
    memory_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory_, MAP_FAILED);
  }
  void TearDown() override { ::munmap(memory_, size_); }
  // A string_view over the whole mapping; its size is what lower_string measures.
  std::string_view text() const { return {static_cast<const char*>(memory_), size_}; }

 private:
  // One byte over the limit, which is the smallest size that must be refused.
  std::size_t size_ = static_cast<std::size_t>(wire::max_count) + 1;
  void* memory_ = nullptr;
};

// Lowering an oversized string inside either infallible or fallible throws an EngineError of the
// case the caller names, carrying the fixed reason text, instead of stopping the program. Under
// infallible the exact value is checked for all three cases; under fallible only the type is
// checked.
TEST_F(Oversize, ArgumentIsTheOperationsEngineErrorNotAStop) {
  const std::string reason = "That is more than the engine can take at once: one piece of it is larger than 2 GiB.";
  const struct Row {
    EngineError::Case kind;
    EngineError expected;
  } rows[] = {{EngineError::Case::Export, EngineError::Export(reason)},
              {EngineError::Case::Import, EngineError::Import(reason)},
              {EngineError::Case::Scheduler, EngineError::Scheduler(reason)}};
  for (const Row& row : rows) {
    try {
      // row.kind chooses which EngineError case the size refusal is reported as.
      infallible(row.kind, [&] { return lower_string(text()); });
      ADD_FAILURE() << "nothing thrown";
    } catch (const EngineError& error) {
      EXPECT_EQ(error, row.expected);
    }
    EXPECT_THROW(fallible(row.kind, [&] { return lower_string(text()); }), EngineError);
  }
}

// When a later argument is refused, arguments already lowered into the same Lowered must be
// released. The one-megabyte buffer is lowered first, then the oversized text throws, so handOver
// is never reached and memory must fall back under the half-megabyte bound.
TEST_F(Oversize, ArgumentsLoweredBeforeItAreReleased) {
  const std::size_t before = bytes_in_use();
  EXPECT_THROW(fallible(EngineError::Case::Export,
                        [&] {
                          Lowered arguments;
                          arguments(lower_bytes(Bytes(megabyte, 1)));
                          arguments(lower_string(text()));
                          arguments.handOver();
                        }),
               EngineError);
  EXPECT_LT(bytes_in_use(), before + megabyte / 2);
}

// write_count emits max_count as the four bytes 7F FF FF FF. For max_count + 1 it throws
// CountTooLarge without appending anything, so the writer stays at four bytes and never holds a
// shortened count.
TEST(WireCounts, BeyondTheI32RangeAreRefusedNotShortened) {
  wire::Writer writer;
  wire::write_count(writer, static_cast<std::size_t>(wire::max_count));
  EXPECT_EQ(writer.bytes(), (Bytes{0x7F, 0xFF, 0xFF, 0xFF}));
  EXPECT_THROW(wire::write_count(writer, static_cast<std::size_t>(wire::max_count) + 1), wire::CountTooLarge);
  EXPECT_EQ(writer.bytes().size(), 4u);
}

// CALL_CANCELLED aborts the process with that message rather than throwing, so it needs a death
// test.
TEST(CallStatusHandlingDeathTest, CancelledStopsTheProgram) {
  CallStatus status{};
  status.code = TESSALO_CALL_CANCELLED;
  EXPECT_DEATH(raise_for_status(status, can_fail), "Cancellation not supported yet");
}

// A fake library whose answers the load check reads.
std::uint32_t fake_version = TESSALO_CONTRACT_VERSION;
// Reported to check_library as the library's contract version; it returns whatever fake_version
// holds at the moment of the call.
std::uint32_t version_of_fake() { return fake_version; }
// Counts checksum calls, so a test can see how far the check got before it stopped.
int checksum_reads = 0;
// Returns the real checksum of "answer", so a table row named "answer" matches.
std::uint16_t right_checksum_for_answer() {
  ++checksum_reads;
  return wire::checksum_of("answer");
}
// One more than the checksum of "count", so it never matches; if that checksum were 65535, the
// uint16_t cast would wrap the result to 0, which still differs.
std::uint16_t wrong_checksum() {
  ++checksum_reads;
  return static_cast<std::uint16_t>(wire::checksum_of("count") + 1);
}

// Inside infallible, the unexpectedCallError raised for a cannot_fail operation stops the program
// with its message instead of propagating.
TEST(CallStatusHandlingDeathTest, ErrorOfAnInfallibleOperationStopsTheProgram) {
  EXPECT_DEATH(infallible([] {
                 CallStatus status = status_with(TESSALO_CALL_ERROR, {0, 0, 0, 2, 7});
                 raise_for_status(status, cannot_fail);
                 return 0;
               }),
               "CALL_ERROR but no errorClass specified");
}

// Version 31 fails the check, and enforce stops the program with a message naming that version and
// the rebuild advice. fake_version stays 31 afterwards; each LoadChecks row sets its own value.
TEST(LoadCheckDeathTest, MismatchStopsTheProgramWithItsMessage) {
  fake_version = 31;
  LoadCheck check = check_library(version_of_fake, {});
  EXPECT_DEATH(enforce(check), "contract version 31.*Clean the project and rebuild it");
}

// what() renders Type.Case(field: value) and quotes text fields. Equality tells cases with the
// same text apart, and equal values hash alike.
TEST(EngineErrorText, RendersCaseAndField) {
  EXPECT_STREQ(EngineError::BadId("abc").what(), "EngineError.BadId(value: \"abc\")");
  EXPECT_STREQ(EngineError::Scheduler("InvalidParameters").what(),
               "EngineError.Scheduler(reason: \"InvalidParameters\")");
  EXPECT_NE(EngineError::Import("x"), EngineError::Export("x"));
  EXPECT_EQ(std::hash<EngineError>{}(EngineError::Import("x")), std::hash<EngineError>{}(EngineError::Import("x")));
}

// A row holds the version the fake reports, the checksum table checked in order, the expected
// outcome, and how many checksum functions should have run.
struct LoadCase {
  const char* name;
  std::uint32_t version;
  std::vector<LibraryChecksum> checksums;
  LoadOutcome outcome;
  int reads;
};

void PrintTo(const LoadCase& row, std::ostream* out) { *out << row.name; }

class LoadChecks : public testing::TestWithParam<LoadCase> {};

// check_library compares the version first and then each checksum in table order, stopping at the
// first mismatch. A wrong version reads no checksums; in the three-entry table the wrong second
// entry leaves the third unread, which gives 2 reads. Every failed outcome's message carries the
// rebuild advice.
TEST_P(LoadChecks, StopAtTheFirstMismatch) {
  fake_version = GetParam().version;
  checksum_reads = 0;
  LoadCheck check = check_library(version_of_fake, GetParam().checksums);
  EXPECT_EQ(check.outcome, GetParam().outcome);
  EXPECT_EQ(checksum_reads, GetParam().reads);
  if (check.outcome != LoadOutcome::passed) {
    EXPECT_NE(check.message.find("Clean the project and rebuild it."), std::string::npos);
  }
}

// Versions 29 and 31 sit on either side of the matching 30, so the check must demand equality
// rather than a minimum or a maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadChecks,
    testing::Values(
        LoadCase{"Matching", 30, {{"answer", right_checksum_for_answer}}, LoadOutcome::passed, 1},
        LoadCase{"Version29", 29, {{"answer", right_checksum_for_answer}}, LoadOutcome::contractVersionMismatch, 0},
        LoadCase{"Version31", 31, {{"answer", right_checksum_for_answer}}, LoadOutcome::contractVersionMismatch, 0},
        LoadCase{"OneChecksumChanged", 30,
                 {{"answer", right_checksum_for_answer}, {"count", wrong_checksum}, {"answer", right_checksum_for_answer}},
                 LoadOutcome::checksumMismatch, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// library_checksums has one entry per wire::operations entry, in the same order, and the whole
// table passes against the real library's contract version.
TEST(LoadCheck, RealLibraryMatchesInTableOrder) {
  auto checksums = library_checksums();
  ASSERT_EQ(checksums.size(), wire::operation_count);
  for (std::size_t i = 0; i < checksums.size(); ++i) EXPECT_EQ(checksums[i].operation, wire::operations[i].name);
  EXPECT_EQ(check_library(tessalo_apple_contract_version, checksums).outcome, LoadOutcome::passed);
}

// Sorting all the operation checksums and finding no equal neighbours shows that no two are alike.
// mentions matches a record name only as a whole word: PriorityGroup counts inside
// seq_PriorityGroup but not as the start of PriorityGroups.
TEST(Checksums, DifferPerOperationAndMatchRecordNamesAsWholeWords) {
  std::vector<std::uint16_t> seen;
  for (const auto& operation : wire::operations) seen.push_back(wire::checksum(operation));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

  EXPECT_TRUE(wire::mentions("(handle self, seq_PriorityGroup groups)", "PriorityGroup"));
  EXPECT_FALSE(wire::mentions("seq_PriorityGroups", "PriorityGroup"));
}

}  // namespace binding_test
}  // namespace tessalo::binding
