// Entry points for buffers and for the checks the caller makes before its first call.
#pragma GCC visibility push(default)
#include "tessalo_engine.h"
#pragma GCC visibility pop

#include <cstdlib>
#include <new>

#include "serve.h"

using namespace tessalo::ffi;
using tessalo::wire::checksum_of;

// Sizes above PTRDIFF_MAX are refused with a panic. A size of 0 gives a null buffer with zero
// capacity, which is the only null buffer check_buffer accepts. Any other size gets zero-filled
// memory with length and capacity both equal to it, e.g. 16 gives capacity 16 and len 16.
ByteBuffer tessalo_apple_buffer_alloc(uint64_t size, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    if (size > PTRDIFF_MAX) throw Panic("buffer size " + std::to_string(size) + " does not fit this machine");
    if (size == 0) return ByteBuffer{0, 0, nullptr};
    auto* data = static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1));
    if (data == nullptr) throw std::bad_alloc();
    return ByteBuffer{size, size, data};
  });
}

// The caller keeps its borrowed bytes, and buffer_of copies them. An empty input gives a null,
// zero-capacity buffer. A negative length, or null data with a nonzero length, is refused before
// anything is read.
ByteBuffer tessalo_apple_buffer_from_bytes(BorrowedBytes bytes, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    if (bytes.len < 0) throw Panic("borrowed bytes with a negative length");
    if (bytes.data == nullptr && bytes.len != 0) throw Panic("borrowed bytes without data");
    return buffer_of({bytes.data, static_cast<std::size_t>(bytes.len)});
  });
}

void tessalo_apple_buffer_free(ByteBuffer buf, CallStatus* status) {
  serve<void>(status, [&] { release(buf); });
}

// The engine takes over the buffer; the one returned replaces it, and on any failure after the
// checks it has already been freed. Example: len 10, capacity 16, additional 4 gives wanted 14,
// and the buffer is returned unchanged; additional 10 gives wanted 20, so it is reallocated to
// capacity 20 with len still 10.
ByteBuffer tessalo_apple_buffer_reserve(ByteBuffer buf, uint64_t additional, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    check_buffer(buf);
    // This is written as a subtraction so len + additional cannot wrap around. check_buffer has
    // already bounded len by capacity, and capacity by PTRDIFF_MAX, so the subtraction cannot go
    // below zero.
    if (additional > PTRDIFF_MAX - buf.len) {
      release(buf);
      throw Panic("buffer reservation does not fit this machine");
    }
    uint64_t wanted = buf.len + additional;
    if (wanted <= buf.capacity) return buf;
    auto* data = static_cast<uint8_t*>(std::realloc(buf.data, static_cast<std::size_t>(wanted)));
    // A failed realloc leaves the old block in place, so it is released here; otherwise it would
    // leak, since the caller handed it over.
    if (data == nullptr) {
      release(buf);
      throw std::bad_alloc();
    }
    return ByteBuffer{wanted, buf.len, data};
  });
}

// A compile-time constant that needs no status and cannot fail.
uint32_t tessalo_apple_contract_version(void) { return TESSALO_CONTRACT_VERSION; }

// The checksum is computed at compile time from the second argument alone, the short name, and not
// from the entry's full name.
#define TESSALO_FFI_CHECKSUM(entry, name)                  \
  uint16_t tessalo_apple_checksum_##entry(void) {          \
    static constexpr uint16_t value = checksum_of(#name);  \
    return value;                                          \
  }

// Example: method_engine_status checksums just "status", and constructor_engine_new checksums just
// "new".
TESSALO_FFI_CHECKSUM(func_anki_card_id, anki_card_id)
TESSALO_FFI_CHECKSUM(func_anki_export, anki_export)
TESSALO_FFI_CHECKSUM(func_anki_note_id, anki_note_id)
TESSALO_FFI_CHECKSUM(func_cloze_ordinals, cloze_ordinals)
TESSALO_FFI_CHECKSUM(func_cloze_render, cloze_render)
TESSALO_FFI_CHECKSUM(func_emphasize, emphasize)
TESSALO_FFI_CHECKSUM(func_plain_text, plain_text)
TESSALO_FFI_CHECKSUM(func_pronunciation_guide, pronunciation_guide)
TESSALO_FFI_CHECKSUM(method_ankipackage_plan, plan)
TESSALO_FFI_CHECKSUM(method_ankipackage_preview, preview)
TESSALO_FFI_CHECKSUM(method_engine_answer, answer)
TESSALO_FFI_CHECKSUM(method_engine_count, count)
TESSALO_FFI_CHECKSUM(method_engine_deck_glance, deck_glance)
TESSALO_FFI_CHECKSUM(method_engine_events_since, events_since)
TESSALO_FFI_CHECKSUM(method_engine_fingerprint, fingerprint)
TESSALO_FFI_CHECKSUM(method_engine_fit, fit)
TESSALO_FFI_CHECKSUM(method_engine_intervals_after, intervals_after)
TESSALO_FFI_CHECKSUM(method_engine_latest_at_ms, latest_at_ms)
TESSALO_FFI_CHECKSUM(method_engine_load_seeds, load_seeds)
TESSALO_FFI_CHECKSUM(method_engine_merge, merge)
TESSALO_FFI_CHECKSUM(method_engine_queue, queue)
TESSALO_FFI_CHECKSUM(method_engine_queue_groups, queue_groups)
TESSALO_FFI_CHECKSUM(method_engine_session_next, session_next)
TESSALO_FFI_CHECKSUM(method_engine_status, status)
TESSALO_FFI_CHECKSUM(constructor_ankipackage_open, open)
TESSALO_FFI_CHECKSUM(constructor_engine_new, new)
