/*
 * Implements the helpers serve.h declares: checking, copying and freeing ByteBuffers with malloc
 * and free, the ArgumentPolicy hooks that turn decoding faults into LiftError, and writing call
 * statuses. A LiftError raised while reading becomes a Panic naming the argument through
 * argument_failed, and serve then reports that as status 2. EngineErrors are encoded as a case
 * index followed by their payload.
 */
#include "serve.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tessalo::ffi {

// Enforces len ≤ capacity, null data only with capacity 0, and capacity ≤ PTRDIFF_MAX, so the
// later size_t casts and allocations work on sizes that fit.
void check_buffer(const ByteBuffer& buffer) {
  if (buffer.len > buffer.capacity) {
    throw Panic("buffer length " + std::to_string(buffer.len) + " exceeds its capacity " +
                std::to_string(buffer.capacity));
  }
  if (buffer.data == nullptr && buffer.capacity != 0) {
    throw Panic("buffer without data has a capacity of " + std::to_string(buffer.capacity));
  }
  if (buffer.capacity > PTRDIFF_MAX) throw Panic("buffer capacity does not fit this machine");
}

// An empty span gives a null buffer without calling malloc, which keeps the null-only-when-empty
// rule check_buffer enforces.
ByteBuffer buffer_of(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return ByteBuffer{0, 0, nullptr};
  auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
  if (data == nullptr) throw std::bad_alloc();
  std::memcpy(data, bytes.data(), bytes.size());
  return ByteBuffer{bytes.size(), bytes.size(), data};
}

// The check comes first, so a malformed buffer is refused with a panic instead of being freed. An
// empty buffer frees nullptr, which does nothing.
void release(ByteBuffer buffer) {
  check_buffer(buffer);
  std::free(buffer.data);
}

// Destructors must not throw, so a refused buffer is left unfreed here.
ArgumentBuffer::~ArgumentBuffer() {
  try {
    release(buffer_);
  } catch (...) {
    // A buffer the engine did not make is left alone; bytes() has refused it already.
  }
}

std::span<const std::uint8_t> ArgumentBuffer::bytes() const {
  check_buffer(buffer_);
  // check_buffer has bounded len by PTRDIFF_MAX, so the cast to size_t does not truncate.
  return {buffer_.data, static_cast<std::size_t>(buffer_.len)};
}

void ArgumentPolicy::overflow(std::size_t remaining, std::size_t needed) {
  throw LiftError{"not enough bytes remaining in buffer (" + std::to_string(remaining) + " < " +
                  std::to_string(needed) + ")"};
}

void ArgumentPolicy::bad_tag() { throw LiftError{"unexpected tag byte for Option"}; }

void ArgumentPolicy::negative_count() { throw LiftError{"negative byte or item count in buffer"}; }

void ArgumentPolicy::bad_case() { throw LiftError{"unexpected enum case in buffer"}; }

void ArgumentPolicy::leftover(std::size_t count) {
  throw LiftError{"junk data left in buffer after lifting (count: " + std::to_string(count) + ")"};
}

std::string ArgumentPolicy::text(std::string_view bytes) {
  check_text(bytes);
  return std::string(bytes);
}

void ArgumentPolicy::check_text(std::string_view bytes) {
  if (!wire::is_valid_utf8(bytes)) throw LiftError{"invalid utf-8 sequence in string"};
}

// Example: the name card_id with reason "invalid utf-8 sequence in string" gives "Failed to
// convert arg 'card_id':\ninvalid utf-8 sequence in string".
void argument_failed(const char* name, const std::string& reason) {
  throw Panic("Failed to convert arg '" + std::string(name) + "':\n" + reason);
}

// The whole buffer is the string: there is no length prefix and no leftover check.
std::string lift_string(const ArgumentBuffer& buffer, const char* name) {
  auto bytes = buffer.bytes();
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  try {
    return ArgumentPolicy::text(text);
  } catch (const LiftError& error) {
    argument_failed(name, error.reason);
  }
}

// Writes the case index as an i32, then the text for string-kind cases or the rating for any other
// kind. The static_assert ties each enum value to its index in the table.
std::vector<std::uint8_t> encode_error(const core::EngineError& error) {
  using Case = core::EngineError::Case;
  wire::Writer w;
  switch (error.kind) {
#define TESSALO_FFI_ENCODE_CASE(index, Name, field, kind)                        \
  case Case::Name:                                                              \
    static_assert(static_cast<int>(Case::Name) == index, "case index of " #Name); \
    wire::write(w, std::int32_t{index});                                        \
    if constexpr (std::is_same_v<wire::kinds::kind, std::string>) {             \
      wire::write(w, error.text);                                               \
    } else {                                                                    \
      wire::write(w, error.rating);                                             \
    }                                                                           \
    break;
    TESSALO_ENGINE_ERROR_CASES(TESSALO_FFI_ENCODE_CASE)
#undef TESSALO_FFI_ENCODE_CASE
  }
  return std::move(w.bytes());
}

// A null status drops the report. If copying the message fails, the code is kept and the message
// becomes an empty buffer.
void report(CallStatus* status, std::int8_t code, std::span<const std::uint8_t> message) noexcept {
  if (status == nullptr) return;
  status->code = code;
  try {
    status->errorBuf = buffer_of(message);
  } catch (...) {
    status->errorBuf = ByteBuffer{0, 0, nullptr};
  }
}

void report_panic(CallStatus* status, std::string_view message) noexcept {
  report(status, TESSALO_CALL_PANIC, {reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
}

}  // namespace tessalo::ffi
