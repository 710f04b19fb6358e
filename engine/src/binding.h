// The application side of a call: the once-per-process load check, argument buffers, the status
// and the reading of results. Keeps no state besides the load check's outcome.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessalo/engine_records.h"

namespace tessalo::binding {

// Stops the program at once with the message on standard error.
[[noreturn]] void fatal(std::string_view message);

enum class LoadOutcome { passed, contractVersionMismatch, checksumMismatch };

struct LoadCheck {
  LoadOutcome outcome = LoadOutcome::passed;
  std::string message;  // for a mismatch: which check failed, and what to do
};

using ChecksumEntry = std::uint16_t (*)();

struct LibraryChecksum {
  std::string_view operation;
  ChecksumEntry entry;
};

// The engine library's checksum entry points, in the order the load check reads them.
std::span<const LibraryChecksum> library_checksums();

// Compares the library's contract version and then its checksums, one at a time, with the values
// compiled into this application, and stops at the first that differs.
LoadCheck check_library(std::uint32_t (*contract_version)(),
                        std::span<const LibraryChecksum> checksums);

// Stops the program with the check's message unless it passed.
void enforce(const LoadCheck& check);

// Runs check_library once per process (concurrent first callers wait for it) and stops the
// program on a mismatch; every call through the binding begins here.
void ensure_loaded();

// Raises what a failed status means: the decoded EngineError (only when the operation can fail
// with one), or a BindingError; code 3 stops the program. Releases errorBuf, unless it is one the
// engine cannot have made, which is neither read nor released.
void raise_for_status(CallStatus& status, bool can_fail);

struct ResultPolicy {
  [[noreturn]] static void overflow(std::size_t, std::size_t);
  [[noreturn]] static void bad_tag();
  [[noreturn]] static void negative_count();
  [[noreturn]] static void bad_case();
  [[noreturn]] static void leftover(std::size_t);
  static std::string text(std::string_view bytes);
};

EngineError read_engine_error(std::span<const std::uint8_t> bytes);

// An argument larger than the 2 GiB the boundary carries. It is the user's data, not a fault of
// the program, so the operation turns it into an EngineError the caller can show.
struct ArgumentTooLarge : std::length_error {
  ArgumentTooLarge() : std::length_error("an argument is larger than the engine interface carries") {}
};

// The EngineError for an argument that was too large: case Import or Export when `kind` is one of
// them, else Scheduler (the engine object's own case).
EngineError argument_too_large(EngineError::Case kind);

// Buffers lowered for one call: released again unless handed over to the entry point, so that an
// argument that cannot be lowered does not leak the ones lowered before it.
class Lowered {
 public:
  Lowered() = default;
  Lowered(const Lowered&) = delete;
  Lowered& operator=(const Lowered&) = delete;
  ~Lowered();
  ByteBuffer operator()(ByteBuffer buffer);
  // The entry point is about to take the buffers over.
  void handOver() { held_.clear(); }

 private:
  std::vector<ByteBuffer> held_;
};

// Releases an engine buffer; a refusal stops the program.
void release(ByteBuffer buffer);

// Refuses (ArgumentTooLarge) bytes over the boundary's limit before making any buffer.
ByteBuffer lower_bytes(std::span<const std::uint8_t> bytes);
ByteBuffer lower_string(std::string_view text);
// An engine buffer of `size` bytes for an argument; refuses (ArgumentTooLarge) sizes over the limit.
ByteBuffer argument_buffer(std::size_t size);

// Written once, straight into the engine's buffer: a million answers are never copied on the way.
template <class T>
ByteBuffer lower(const T& value) {
  std::size_t size = 0;
  try {
    size = wire::measure(value);
  } catch (const wire::CountTooLarge&) {
    throw ArgumentTooLarge();
  }
  ByteBuffer buffer = argument_buffer(size);
  try {
    if (size > 0) wire::encode_into(value, buffer.data, size);
  } catch (...) {
    release(buffer);
    throw;
  }
  return buffer;
}


std::string lift_string(ByteBuffer buffer);

// Reads one value over the buffer's own bytes, then releases the buffer.
template <class T>
T lift(ByteBuffer buffer) {
  struct Releaser {
    ByteBuffer buffer;
    ~Releaser() { release(buffer); }
  } releaser{buffer};
  return wire::decode<T, ResultPolicy>({buffer.data, static_cast<std::size_t>(buffer.len)});
}

// Calls one entry point with a fresh status, passing it last, and raises a failed status.
template <class Entry, class... Args>
auto call(bool can_fail, Entry entry, Args... args) {
  ensure_loaded();
  CallStatus status{};
  if constexpr (std::is_void_v<decltype(entry(args..., &status))>) {
    entry(args..., &status);
    raise_for_status(status, can_fail);
  } else {
    auto result = entry(args..., &status);
    raise_for_status(status, can_fail);
    return result;
  }
}

// Runs an operation that can fail with an EngineError; an argument too large for the boundary
// fails with case `oversize`.
template <class Body>
auto fallible(EngineError::Case oversize, Body&& body) {
  try {
    return body();
  } catch (const ArgumentTooLarge&) {
    throw argument_too_large(oversize);
  }
}

// Runs an operation that cannot fail with an EngineError: any error stops the program, except an
// argument too large for the boundary, which fails with case `oversize`.
template <class Body>
auto infallible(EngineError::Case oversize, Body&& body) {
  try {
    return body();
  } catch (const ArgumentTooLarge&) {
    throw argument_too_large(oversize);
  } catch (const std::exception& error) {
    fatal(error.what());
  }
}

// The same for calls that take no argument but a handle.
template <class Body>
auto infallible(Body&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    fatal(error.what());
  }
}

inline constexpr bool can_fail = true;
inline constexpr bool cannot_fail = false;

}  // namespace tessalo::binding

namespace tessalo {
using binding::call;
using binding::can_fail;
using binding::fallible;
using binding::Lowered;
using binding::cannot_fail;
using binding::infallible;
using binding::lift;
using binding::lift_string;
using binding::lower;
using binding::lower_string;
}  // namespace tessalo
