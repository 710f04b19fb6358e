// The engine side of one call: taking over argument buffers, reading arguments, writing results
// and the status, and the guard that turns every exception into a status. Nothing here lets an
// exception out of a function marked noexcept.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "tessalo_engine.h"
#include "tessalo_engine_wire.hpp"

namespace tessalo::ffi {

// A failure that ends the call with status 2 and exactly this text.
struct Panic : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An EngineError that ends the call with status 1.
struct Failure {
  core::EngineError error;
};

template <class T>
T unwrap(core::Expected<T, core::EngineError> result) {
  if (!result) throw Failure{result.error()};
  return std::move(*result);
}

// Refuses a buffer whose fields cannot have come from this engine.
void check_buffer(const ByteBuffer& buffer);

ByteBuffer buffer_of(std::span<const std::uint8_t> bytes);
void release(ByteBuffer buffer);

// An argument buffer: the engine owns it from the moment of the call and releases it when the call
// ends, also when the call fails before reading it.
class ArgumentBuffer {
 public:
  explicit ArgumentBuffer(ByteBuffer buffer) noexcept : buffer_(buffer) {}
  ~ArgumentBuffer();
  ArgumentBuffer(const ArgumentBuffer&) = delete;
  ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;

  std::span<const std::uint8_t> bytes() const;

 private:
  ByteBuffer buffer_;
};

// Why an argument could not be read, in the words the caller gets after "Failed to convert arg".
struct LiftError {
  std::string reason;
};

struct ArgumentPolicy {
  [[noreturn]] static void overflow(std::size_t remaining, std::size_t needed);
  [[noreturn]] static void bad_tag();
  [[noreturn]] static void negative_count();
  [[noreturn]] static void bad_case();
  [[noreturn]] static void leftover(std::size_t count);
  static std::string text(std::string_view bytes);
  // The check `text` makes, without the copy.
  static void check_text(std::string_view bytes);
};

[[noreturn]] void argument_failed(const char* name, const std::string& reason);

// A string argument: its raw UTF-8 bytes and nothing else.
std::string lift_string(const ArgumentBuffer& buffer, const char* name);

// Any other argument: exactly one encoded value.
template <class T>
T lift(const ArgumentBuffer& buffer, const char* name) {
  try {
    return wire::decode<T, ArgumentPolicy>(buffer.bytes());
  } catch (const LiftError& error) {
    argument_failed(name, error.reason);
  }
}

inline ByteBuffer lower_string(const std::string& value) {
  return buffer_of({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
}

// Written once, straight into the buffer handed back: a large result is never copied.
template <class T>
ByteBuffer lower(const T& value) {
  const std::size_t size = wire::measure(value);
  if (size == 0) return ByteBuffer{0, 0, nullptr};
  auto* data = static_cast<std::uint8_t*>(std::malloc(size));
  if (data == nullptr) throw std::bad_alloc();
  try {
    wire::encode_into(value, data, size);
  } catch (...) {
    std::free(data);
    throw;
  }
  return ByteBuffer{size, size, data};
}

std::vector<std::uint8_t> encode_error(const core::EngineError& error);

// Writes a failed status; never throws, and keeps the code even when the message cannot be kept.
void report(CallStatus* status, std::int8_t code, std::span<const std::uint8_t> message) noexcept;
void report_panic(CallStatus* status, std::string_view message) noexcept;

// Runs one entry point's body: any exception becomes status 1 (an EngineError) or 2, and the
// result is then zero.
template <class Result, class Body>
Result serve(CallStatus* status, Body&& body) noexcept {
  try {
    return body();
  } catch (const Failure& failure) {
    std::vector<std::uint8_t> bytes;
    try {
      bytes = encode_error(failure.error);
    } catch (...) {
    }
    report(status, TESSALO_CALL_ERROR, bytes);
  } catch (const std::exception& panic) {
    report_panic(status, panic.what());
  } catch (...) {
    report_panic(status, "Unknown panic!");
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace tessalo::ffi
