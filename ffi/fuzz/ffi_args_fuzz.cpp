// Feeds arbitrary bytes to the engine as each encoded argument of each entry point. Every call
// must end with status 0, 1 (an encoded error) or 2 with a message; every buffer is released, so
// LeakSanitizer sees anything the engine forgets.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tessalo_engine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Valid default arguments: an empty sequence (count 0), an absent optional (tag 0), and a
// top-level string holding a UUID's 36 characters raw, without a length prefix.
const Bytes empty_sequence{0, 0, 0, 0};
const Bytes absent{0};
const Bytes card_text{'6', 'f', '1', 'f', '3', 'c', '5', 'e', '-', '8', 'a', '0', 'b', '-', '4', 'c', '1', 'd',
                      '-', '9', 'e', '2', 'f', '-', '3', 'a', '4', 'b', '-', '5', 'c', '6', 'd', '7', 'e', '8', 'f'};

// std::abort turns any broken rule into a crash the fuzzer records, whether or not NDEBUG is set.
void require(bool condition) {
  if (!condition) std::abort();
}

// Copies caller memory into an engine-allocated buffer. The engine reads the bytes only during
// this call, and the returned buffer then belongs to whichever entry point receives it.
ByteBuffer buffer(const Bytes& bytes) {
  CallStatus status{};
  ByteBuffer made = tessalo_apple_buffer_from_bytes(
      BorrowedBytes{static_cast<std::int32_t>(bytes.size()), bytes.data()}, &status);
  require(status.code == TESSALO_CALL_SUCCESS);
  return made;
}

// This is also called with the zero buffer that success leaves in errorBuf, or that a failed call
// returns as its result, and it still requires success.
void release(ByteBuffer made) {
  CallStatus status{};
  tessalo_apple_buffer_free(made, &status);
  require(status.code == TESSALO_CALL_SUCCESS);
}

// Only codes 0 to 2 pass, so a cancelled status aborts. A panic must carry a nonempty message, and
// success must leave errorBuf null. The error buffer is freed in every case, so LeakSanitizer
// reports nothing from these calls.
void settle(CallStatus& status) {
  require(status.code >= TESSALO_CALL_SUCCESS && status.code <= TESSALO_CALL_PANIC);
  if (status.code == TESSALO_CALL_PANIC) require(status.errorBuf.len > 0);
  if (status.code == TESSALO_CALL_SUCCESS) require(status.errorBuf.data == nullptr);
  release(status.errorBuf);
}

void settle_result(CallStatus& status, ByteBuffer result) {
  // A failed call must return a zero result.
  if (status.code != TESSALO_CALL_SUCCESS) require(result.len == 0 && result.data == nullptr);
  settle(status);
  release(result);
}

// The engine every input starts from: retention 0.9, a 240-minute day offset, and no parameters.
std::uint64_t new_engine() {
  CallStatus status{};
  std::uint64_t engine = tessalo_apple_fn_constructor_engine_new(0.9f, 240, buffer(absent), &status);
  require(status.code == TESSALO_CALL_SUCCESS);
  return engine;
}

// Each method call consumes one reference, so every call gets a fresh clone. The engine from
// new_engine keeps its own reference until the final free.
std::uint64_t clone(std::uint64_t engine) {
  CallStatus status{};
  std::uint64_t copy = tessalo_apple_fn_clone_engine(engine, &status);
  require(status.code == TESSALO_CALL_SUCCESS);
  return copy;
}

// Chooses the argument `slot` of one entry point to carry the fuzzed bytes; the others get valid
// values.
void call_with(std::uint8_t slot, const Bytes& fuzzed, std::uint64_t engine) {
  // The fuzzed bytes go to the argument whose slot matches, and the others get their default. Each
  // call to pick makes a new buffer that the entry point takes over.
  auto pick = [&](std::uint8_t mine, const Bytes& otherwise) { return buffer(slot == mine ? fuzzed : otherwise); };
  CallStatus status{};
  // Consecutive case labels share one call, and pick routes the fuzzed bytes to whichever of its
  // buffer arguments matches the slot.
  switch (slot) {
    case 0: {
      // A failed constructor returns 0, so only a nonzero handle is freed; its status must settle
      // too.
      std::uint64_t made = tessalo_apple_fn_constructor_engine_new(0.9f, 0, pick(0, absent), &status);
      settle(status);
      if (made != 0) {
        CallStatus freed{};
        tessalo_apple_fn_free_engine(made, &freed);
        settle(freed);
      }
      return;
    }
    case 1:
    case 2:
      return settle_result(status, tessalo_apple_fn_method_engine_answer(clone(engine), pick(1, card_text), 3, 0,
                                                                         pick(2, card_text), 0, &status));
    case 3:
      return settle_result(status, tessalo_apple_fn_method_engine_deck_glance(clone(engine), pick(3, empty_sequence), &status));
    case 4:
      return settle_result(status, tessalo_apple_fn_method_engine_intervals_after(clone(engine), pick(4, empty_sequence), &status));
    case 5:
      tessalo_apple_fn_method_engine_load_seeds(clone(engine), pick(5, empty_sequence), &status);
      return settle(status);
    case 6:
      tessalo_apple_fn_method_engine_merge(clone(engine), pick(6, empty_sequence), &status);
      return settle(status);
    case 7:
    case 8:
      return settle_result(status, tessalo_apple_fn_method_engine_queue(clone(engine), pick(7, empty_sequence), 0,
                                                                        pick(8, absent), &status));
    case 9:
      return settle_result(status, tessalo_apple_fn_method_engine_queue_groups(clone(engine), pick(9, empty_sequence), 0, &status));
    case 10:
    case 11:
      return settle_result(status, tessalo_apple_fn_method_engine_session_next(
                                       clone(engine), pick(10, empty_sequence), pick(11, empty_sequence), 0, &status));
    case 12:
      return settle_result(status, tessalo_apple_fn_method_engine_status(clone(engine), pick(12, card_text), 0, &status));
    case 13:
      // Empty bytes are the default for a raw text argument.
      return settle_result(status, tessalo_apple_fn_func_cloze_render(pick(13, {}), 1, &status));
    case 14:
    case 15:
      return settle_result(status, tessalo_apple_fn_func_emphasize(pick(14, {}), pick(15, absent), &status));
    case 16:
    case 17:
      return settle_result(status, tessalo_apple_fn_func_pronunciation_guide(pick(16, {}), pick(17, absent), &status));
    case 18:
    case 19:
      return settle_result(status, tessalo_apple_fn_func_anki_note_id(pick(18, {}), pick(19, absent), &status));
    case 20:
      // Only source_json is fuzzed. The deck id is absent, and the media directory and output path
      // are empty strings.
      return settle_result(status, tessalo_apple_fn_func_anki_export(pick(20, {}), buffer(absent), buffer({}),
                                                                     buffer({}), &status));
    case 21:
      return settle_result(status, tessalo_apple_fn_func_anki_card_id(pick(21, card_text), 7, &status));
    case 22:
      return settle_result(status, tessalo_apple_fn_func_cloze_ordinals(pick(22, {}), &status));
    default:
      // Slot 23 is the only slot that reaches here, and it always carries the fuzzed bytes into
      // plain_text.
      return settle_result(status, tessalo_apple_fn_func_plain_text(pick(slot, {}), &status));
  }
}

// Slots 0 to 23.
constexpr std::uint8_t slot_count = 24;

}  // namespace

// The first byte picks the slot and the rest become the argument, so an empty input makes no call.
// Each input gets its own engine, freed at the end, so a reference the engine fails to drop shows
// up as a leak.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint8_t slot = data[0] % slot_count;
  Bytes fuzzed(data + 1, data + size);
  std::uint64_t engine = new_engine();
  call_with(slot, fuzzed, engine);
  CallStatus status{};
  tessalo_apple_fn_free_engine(engine, &status);
  require(status.code == TESSALO_CALL_SUCCESS);
  return 0;
}
