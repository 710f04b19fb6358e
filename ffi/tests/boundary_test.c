/* Drives the engine through nothing but its C header and shared library, as any C caller would. */
#include <stdio.h>
#include <string.h>

#include "tessalo_engine.h"
#include "build_paths.h"

/* Count of failed checks across every test; main turns any nonzero count into exit status 1. */
static int failures = 0;

/* Records the failure with file, line and the condition's text, then carries on instead of
   aborting, so one run reports every failing check; the do/while(0) wrapper makes the macro a
   single statement that is safe after an unbraced if. */
#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

/* Both ids are exactly 36 characters, and the offsets in the answer test are built on that length. */
static const char *card = "6f1f3c5e-8a0b-4c1d-9e2f-3a4b5c6d7e8f";
static const char *device = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

/* Gives each call a zeroed status, so a call that leaves the status untouched reads back as code 0
   with an empty error buffer; statuses are never reused once their buffer has been released. */
static CallStatus fresh_status(void) {
  CallStatus status;
  memset(&status, 0, sizeof status);
  return status;
}

/* Copies the caller's bytes into a buffer the library allocates and checks that the length
   survived; the tests pass these buffers straight into calls and never release them themselves. */
static ByteBuffer bytes_buffer(const void *data, int32_t len) {
  CallStatus status = fresh_status();
  BorrowedBytes bytes;
  bytes.len = len;
  bytes.data = (const uint8_t *)data;
  ByteBuffer buffer = tessalo_apple_buffer_from_bytes(bytes, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  CHECK(buffer.len == (uint64_t)len);
  return buffer;
}

/* Sends the text without its terminating NUL; an empty string gives a zero-length buffer, which
   test_buffers_are_checked relies on. */
static ByteBuffer text_buffer(const char *text) { return bytes_buffer(text, (int32_t)strlen(text)); }

/* Hands a library-allocated buffer back to the library and checks that the release succeeded. */
static void release(ByteBuffer buffer) {
  CallStatus status = fresh_status();
  tessalo_apple_buffer_free(buffer, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
}

/* True when the status carries exactly this code and these bytes; releases its buffer. */
static int status_is(CallStatus *status, int8_t code, const void *bytes, size_t len) {
  /* A zero length skips memcmp, so an empty status with null data still compares equal to an
     expected empty payload. */
  int same = status->code == code && status->errorBuf.len == len &&
             (len == 0 || memcmp(status->errorBuf.data, bytes, len) == 0);
  /* Prints with %.*s bounded by the buffer's length because the error bytes carry no NUL; null
     data prints as an empty string. */
  if (!same) {
    fprintf(stderr, "status %d with %.*s\n", status->code, (int)status->errorBuf.len,
            status->errorBuf.data ? (const char *)status->errorBuf.data : "");
  }
  /* Releases the error buffer whether or not it matched, so a caller must not read
     status->errorBuf after this returns. */
  release(status->errorBuf);
  return same;
}

/* A panic carries its message as bare text with no length prefix, unlike errors, which are
   compared as encoded bytes. */
static int panics_with(CallStatus *status, const char *message) {
  return status_is(status, TESSALO_CALL_PANIC, message, strlen(message));
}

/* Reads a big-endian u32: the bytes {0,0,0,36} give 36. */
static uint32_t read_u32(const uint8_t *at) {
  return (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3];
}

/* The third argument is a one-byte buffer holding 0; a zero handle would mean construction failed. */
static uint64_t new_engine(void) {
  static const uint8_t absent = 0;
  CallStatus status = fresh_status();
  uint64_t engine = tessalo_apple_fn_constructor_engine_new(0.9f, 240, bytes_buffer(&absent, 1), &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  CHECK(engine != 0);
  return engine;
}

/* A clone yields the same handle value with one more reference. Every method call below is given a
   clone because each call consumes the reference handed to it, leaving the test's own reference
   for the final free. */
static uint64_t clone_engine(uint64_t engine) {
  CallStatus status = fresh_status();
  uint64_t copy = tessalo_apple_fn_clone_engine(engine, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  CHECK(copy == engine);
  return copy;
}

static void test_contract_version(void) { CHECK(tessalo_apple_contract_version() == 30u); }

static void test_answer_is_recorded_and_read_back(void) {
  uint64_t engine = new_engine();
  CallStatus status = fresh_status();
  ByteBuffer review = tessalo_apple_fn_method_engine_answer(
      clone_engine(engine), text_buffer(card), 3, 4200, text_buffer(device), 1700000000000LL, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  /* Review: id (i32 36 + text), card id (i32 36 + text), at_ms, rating, duration, device id. */
  CHECK(review.len == 4 + 36 + 4 + 36 + 8 + 1 + 4 + 4 + 36);
  /* The review starts with the id's length prefix, 36; the whole encoding is 133 bytes. */
  CHECK(read_u32(review.data) == 36);
  /* Offset 44 skips the id's prefix (4), the id (36) and the card id's prefix (4), landing on the
     card id text. */
  CHECK(memcmp(review.data + 4 + 36 + 4, card, 36) == 0);
  /* Offset 88 lies past the card id and the 8-byte at_ms, where the single rating byte sits. */
  CHECK(review.data[4 + 36 + 4 + 36 + 8] == 3);
  /* The duration follows the rating byte at offset 89, as a u32. */
  CHECK(read_u32(review.data + 4 + 36 + 4 + 36 + 8 + 1) == 4200);
  /* The device id fills the last 36 bytes, so its own length prefix starts 40 bytes from the end. */
  CHECK(memcmp(review.data + review.len - 36, device, 36) == 0);

  status = fresh_status();
  CHECK(tessalo_apple_fn_method_engine_count(clone_engine(engine), &status) == 1);
  CHECK(status.code == TESSALO_CALL_SUCCESS);

  status = fresh_status();
  /* Asking for events since 0 returns a u32 count followed by each review's encoding, here 4 + 133
     = 137 bytes. */
  ByteBuffer since = tessalo_apple_fn_method_engine_events_since(clone_engine(engine), 0, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  CHECK(since.len == 4 + review.len);
  CHECK(read_u32(since.data) == 1);
  CHECK(memcmp(since.data + 4, review.data, review.len) == 0);
  release(since);
  release(review);

  status = fresh_status();
  /* Drops the reference new_engine returned, the only one the test still holds. */
  tessalo_apple_fn_free_engine(engine, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
}

static void test_engine_errors_arrive_encoded(void) {
  static const uint8_t bad_rating[] = {0, 0, 0, 2, 7};
  static const uint8_t bad_id[] = {0, 0, 0, 1, 0, 0, 0, 3, 'a', 'b', 'c'};
  uint64_t engine = new_engine();
  CallStatus status = fresh_status();
  /* A call that fails returns an empty buffer with null data, and the error travels in the status. */
  ByteBuffer result = tessalo_apple_fn_method_engine_answer(clone_engine(engine), text_buffer(card), 7,
                                                            0, text_buffer(device), 0, &status);
  CHECK(result.len == 0 && result.data == NULL);
  /* Engine errors arrive as encoded bytes in the status and are compared byte for byte. */
  CHECK(status_is(&status, TESSALO_CALL_ERROR, bad_rating, sizeof bad_rating));

  status = fresh_status();
  /* The card id "abc" is refused with the same encoded error that anki_card_id gives in
     test_free_functions_from_c. */
  tessalo_apple_fn_method_engine_status(clone_engine(engine), text_buffer("abc"), 0, &status);
  CHECK(status_is(&status, TESSALO_CALL_ERROR, bad_id, sizeof bad_id));

  status = fresh_status();
  tessalo_apple_fn_free_engine(engine, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
}

static void test_malformed_argument_is_refused_and_still_consumes_the_reference(void) {
  static const uint8_t empty_list_and_junk[] = {0, 0, 0, 0, 9, 9, 9};
  static const uint8_t bad_utf8[] = {0xC3, 0x28};
  uint64_t engine = new_engine();
  CallStatus status = fresh_status();
  /* The list argument decodes but leaves three bytes over, which the call refuses with a panic
     rather than an error and answers 0. */
  CHECK(tessalo_apple_fn_method_engine_merge(clone_engine(engine),
                                             bytes_buffer(empty_list_and_junk, sizeof empty_list_and_junk),
                                             &status) == 0);
  CHECK(panics_with(&status,
                    "Failed to convert arg 'events':\njunk data left in buffer after lifting (count: 3)"));

  status = fresh_status();
  tessalo_apple_fn_method_engine_status(clone_engine(engine), bytes_buffer(bad_utf8, 2), 0, &status);
  CHECK(panics_with(&status, "Failed to convert arg 'card_id':\ninvalid utf-8 sequence in string"));

  /* Both failed calls released their reference: the one left is the engine's own. */
  status = fresh_status();
  /* If either failed call had kept its reference, the handle would still be live after this free
     and the clone below would succeed. */
  tessalo_apple_fn_free_engine(engine, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  status = fresh_status();
  tessalo_apple_fn_clone_engine(engine, &status);
  CHECK(status.code == TESSALO_CALL_PANIC);
  release(status.errorBuf);
}

static void test_handles_are_counted_and_checked(void) {
  uint64_t engine = new_engine();
  /* Freeing the clone leaves the original reference working, as the count call that follows shows. */
  uint64_t second = clone_engine(engine);
  CallStatus status = fresh_status();
  tessalo_apple_fn_free_engine(second, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);

  status = fresh_status();
  CHECK(tessalo_apple_fn_method_engine_count(clone_engine(engine), &status) == 0);
  CHECK(status.code == TESSALO_CALL_SUCCESS);

  status = fresh_status();
  /* Freeing an engine handle as a package panics and leaves the engine reference in place, since
     the free right after succeeds. */
  tessalo_apple_fn_free_ankipackage(engine, &status);
  CHECK(status.code == TESSALO_CALL_PANIC);
  release(status.errorBuf);

  status = fresh_status();
  tessalo_apple_fn_free_engine(engine, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);

  status = fresh_status();
  /* Using a handle after its last reference is gone panics and returns 0. */
  CHECK(tessalo_apple_fn_method_engine_count(engine, &status) == 0);
  CHECK(status.code == TESSALO_CALL_PANIC);
  release(status.errorBuf);
}

static void test_buffers_are_checked(void) {
  CallStatus status = fresh_status();
  ByteBuffer zeroes = tessalo_apple_buffer_alloc(5, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  /* The allocation is five zeroed bytes whose length equals its capacity. */
  CHECK(zeroes.len == 5 && zeroes.capacity == 5 && zeroes.data[4] == 0);

  status = fresh_status();
  ByteBuffer grown = tessalo_apple_buffer_reserve(zeroes, 100, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  /* Reserving keeps the length at 5 and grows the capacity to at least len + 100. */
  CHECK(grown.len == 5 && grown.capacity >= 105);

  ByteBuffer forged = grown;
  /* A length beyond the capacity is refused with a panic, and the buffer itself stays allocated,
     so grown is still released afterwards. */
  forged.len = grown.capacity + 1;
  status = fresh_status();
  tessalo_apple_buffer_free(forged, &status);
  CHECK(status.code == TESSALO_CALL_PANIC);
  release(status.errorBuf);
  release(grown);

  BorrowedBytes negative;
  /* A negative borrowed length is refused with a panic before any bytes are read. */
  negative.len = -1;
  negative.data = (const uint8_t *)"x";
  status = fresh_status();
  tessalo_apple_buffer_from_bytes(negative, &status);
  CHECK(status.code == TESSALO_CALL_PANIC);
  release(status.errorBuf);

  ByteBuffer empty = text_buffer("");
  CHECK(empty.len == 0);
  release(empty);
}

static void test_free_functions_from_c(void) {
  static const uint8_t bad_id[] = {0, 0, 0, 1, 0, 0, 0, 3, 'a', 'b', 'c'};
  CallStatus status = fresh_status();
  ByteBuffer plain = tessalo_apple_fn_func_plain_text(text_buffer("a **b** c"), &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  /* The markup is stripped, so "a **b** c" comes back as the 5 bytes "a b c". */
  CHECK(plain.len == 5 && memcmp(plain.data, "a b c", 5) == 0);
  release(plain);

  status = fresh_status();
  ByteBuffer none = tessalo_apple_fn_func_anki_card_id(text_buffer("abc"), 0, &status);
  CHECK(none.len == 0 && none.data == NULL);
  CHECK(status_is(&status, TESSALO_CALL_ERROR, bad_id, sizeof bad_id));
}

static void test_anki_package_from_c(void) {
  static const char missing[] = "That file could not be opened (No such file or directory (os error 2)).";
  CallStatus status = fresh_status();
  CHECK(tessalo_apple_fn_constructor_ankipackage_open(text_buffer("/nonexistent/x.apkg"), text_buffer("/tmp"),
                                                      &status) == 0);
  CHECK(status.code == TESSALO_CALL_ERROR);
  CHECK(status.errorBuf.len == 8 + strlen(missing));
  /* The error holds a u32 4, then the message's u32 length, then its text, which makes 8 +
     strlen(missing) bytes in all. */
  CHECK(read_u32(status.errorBuf.data) == 4 && read_u32(status.errorBuf.data + 4) == strlen(missing));
  CHECK(memcmp(status.errorBuf.data + 8, missing, strlen(missing)) == 0);
  release(status.errorBuf);

  status = fresh_status();
  char legacy[4096];
  snprintf(legacy, sizeof legacy, "%s/anki/legacy.apkg", tessalo_core_test_data);
  uint64_t package =
      tessalo_apple_fn_constructor_ankipackage_open(text_buffer(legacy), text_buffer("/tmp"), &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS && package != 0);
  status = fresh_status();
  /* The clone is consumed by preview, and the free at the end drops the reference that open
     returned. */
  uint64_t call = tessalo_apple_fn_clone_ankipackage(package, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  ByteBuffer preview = tessalo_apple_fn_method_ankipackage_preview(call, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
  /* The preview begins with a length-prefixed name, 16 bytes of "collection.anki2". */
  CHECK(preview.len > 20 && read_u32(preview.data) == 16 && memcmp(preview.data + 4, "collection.anki2", 16) == 0);
  release(preview);
  tessalo_apple_fn_free_ankipackage(package, &status);
  CHECK(status.code == TESSALO_CALL_SUCCESS);
}

/* Each test makes and frees its own handles, so the order of the calls below carries no shared
   state. */
int main(void) {
  test_contract_version();
  test_answer_is_recorded_and_read_back();
  test_engine_errors_arrive_encoded();
  test_malformed_argument_is_refused_and_still_consumes_the_reference();
  test_handles_are_counted_and_checked();
  test_buffers_are_checked();
  test_free_functions_from_c();
  test_anki_package_from_c();
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  puts("all checks passed");
  return 0;
}
