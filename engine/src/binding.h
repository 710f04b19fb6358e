// The application side of a call: the once-per-process load check, argument buffers, the status
// and the reading of results. Keeps no state besides the load check's outcome.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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
// with one), or a BindingError; code 3 stops the program. Releases errorBuf.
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

ByteBuffer lower_bytes(std::span<const std::uint8_t> bytes);
ByteBuffer lower_string(std::string_view text);
template <class T>
ByteBuffer lower(const T& value) {
  return lower_bytes(wire::encode(value));
}

// Releases an engine buffer; a refusal stops the program.
void release(ByteBuffer buffer);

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

// Runs an operation that cannot fail with an EngineError: any error stops the program.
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
using binding::cannot_fail;
using binding::infallible;
using binding::lift;
using binding::lift_string;
using binding::lower;
using binding::lower_string;
}  // namespace tessalo
