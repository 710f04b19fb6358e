/*
 * Gives the two error types their descriptions and hashes, and runs the binding layer to the
 * engine library. Before any buffer is made or released, ensure_loaded checks once that the
 * library carries this build's contract version and interface checksums. Argument buffers are
 * tracked by Lowered, and results are read by a policy that turns malformed bytes into
 * BindingError. raise_for_status turns each call status into its exception, releasing the error
 * buffer unless the engine cannot have made it.
 */
#include "binding.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tessalo {

// The description is built once, here, so what() can hand out its pointer without allocating. Each
// case of the engine's error table expands to one branch: a string field is quoted, and a rating
// is printed as a number, as in EngineError.BadRating(value: 7).
EngineError::EngineError(Case kind, std::string text, std::uint8_t rating)
    : kind_(kind), text_(std::move(text)), rating_(rating) {
  switch (kind_) {
#define TESSALO_DESCRIBE_CASE_(index, Name, field, kind)                                       \
  case Case::Name:                                                                             \
    if constexpr (std::is_same_v<wire::kinds::kind, std::string>) {                             \
      description_ = "EngineError." #Name "(" #field ": \"" + text_ + "\")";                    \
    } else {                                                                                   \
      description_ = "EngineError." #Name "(" #field ": " + std::to_string(rating_) + ")";      \
    }                                                                                          \
    break;
    TESSALO_ENGINE_ERROR_CASES(TESSALO_DESCRIBE_CASE_)
#undef TESSALO_DESCRIBE_CASE_
  }
}

// Hashes the same three fields operator== compares, with the case as its int32 value, so equal
// errors hash alike.
std::size_t hash_value(const EngineError& error) {
  std::size_t seed = 0;
  records::hash_field(seed, static_cast<std::int32_t>(error.kind()));
  records::hash_field(seed, error.text());
  records::hash_field(seed, error.rating());
  return seed;
}

namespace {

// message is used only for enginePanic, and for unexpectedStatusCode when it is not empty; every
// other case has a fixed text.
std::string binding_description(BindingError::Case kind, std::string message) {
  using Case = BindingError::Case;
  switch (kind) {
    case Case::bufferOverflow: return "Reading the requested value would read past the end of the buffer";
    case Case::incompleteData: return "The buffer still has data after lifting its containing value";
    case Case::unexpectedOptionalTag: return "Unexpected optional tag; should be 0 or 1";
    case Case::unexpectedEnumCase: return "Raw enum value doesn't match any cases";
    case Case::unexpectedStatusCode:
      return message.empty() ? "The engine answered with a call status code this application does not know" : message;
    case Case::unexpectedCallError: return "CALL_ERROR but no errorClass specified";
    case Case::enginePanic: return message;
  }
  return message;
}

}  // namespace

BindingError::BindingError(Case kind, std::string message)
    : kind_(kind), description_(binding_description(kind, std::move(message))) {}

}  // namespace tessalo

namespace tessalo::binding {
namespace {

constexpr std::string_view default_panic_text = "The engine failed without giving a reason";

// What is wrong with a buffer that the engine's own rules forbid (more bytes than room, or than
// the interface carries; room at no address), or nothing.
std::optional<std::string> unmade(const ByteBuffer& buffer) {
  std::string fault;
  // The checks run in this order, so too many bytes is reported as such even when room is also
  // short. A len of 10, within the interface's limit, with capacity 4 reads "...cannot have made:
  // 10 bytes in room for 4."
  if (buffer.len > static_cast<std::uint64_t>(wire::max_count)) {
    fault = ", more than the engine interface carries";
  } else if (buffer.len > buffer.capacity) {
    fault = " in room for " + std::to_string(buffer.capacity);
  } else if (buffer.data == nullptr && buffer.capacity > 0) {
    fault = " in room for " + std::to_string(buffer.capacity) + ", at no address";
  } else {
    // A null address with no room is an empty buffer and passes.
    return std::nullopt;
  }
  return "The engine answered with an error buffer it cannot have made: " + std::to_string(buffer.len) +
         " bytes" + fault + ".";
}

}  // namespace

void fatal(std::string_view message) {
  // %.*s prints exactly size bytes, since a string_view need not end in a null byte; flushing
  // keeps the message from being lost to abort.
  std::fprintf(stderr, "fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

std::span<const LibraryChecksum> library_checksums() {
  // Pairs each operation's name with the library function that reports its checksum. check_library
  // compares that checksum with the one this application computes from the same name, so each name
  // must match the engine's.
  static constexpr LibraryChecksum checksums[] = {
      {"anki_card_id", tessalo_apple_checksum_func_anki_card_id},
      {"anki_export", tessalo_apple_checksum_func_anki_export},
      {"anki_note_id", tessalo_apple_checksum_func_anki_note_id},
      {"cloze_ordinals", tessalo_apple_checksum_func_cloze_ordinals},
      {"cloze_render", tessalo_apple_checksum_func_cloze_render},
      {"emphasize", tessalo_apple_checksum_func_emphasize},
      {"plain_text", tessalo_apple_checksum_func_plain_text},
      {"pronunciation_guide", tessalo_apple_checksum_func_pronunciation_guide},
      {"plan", tessalo_apple_checksum_method_ankipackage_plan},
      {"preview", tessalo_apple_checksum_method_ankipackage_preview},
      {"answer", tessalo_apple_checksum_method_engine_answer},
      {"count", tessalo_apple_checksum_method_engine_count},
      {"deck_glance", tessalo_apple_checksum_method_engine_deck_glance},
      {"events_since", tessalo_apple_checksum_method_engine_events_since},
      {"fingerprint", tessalo_apple_checksum_method_engine_fingerprint},
      {"fit", tessalo_apple_checksum_method_engine_fit},
      {"intervals_after", tessalo_apple_checksum_method_engine_intervals_after},
      {"latest_at_ms", tessalo_apple_checksum_method_engine_latest_at_ms},
      {"load_seeds", tessalo_apple_checksum_method_engine_load_seeds},
      {"merge", tessalo_apple_checksum_method_engine_merge},
      {"queue", tessalo_apple_checksum_method_engine_queue},
      {"queue_groups", tessalo_apple_checksum_method_engine_queue_groups},
      {"session_next", tessalo_apple_checksum_method_engine_session_next},
      {"status", tessalo_apple_checksum_method_engine_status},
      {"open", tessalo_apple_checksum_constructor_ankipackage_open},
      {"new", tessalo_apple_checksum_constructor_engine_new},
  };
  return checksums;
}

LoadCheck check_library(std::uint32_t (*contract_version)(),
                        std::span<const LibraryChecksum> checksums) {
  // The version is checked before any checksum, and the first differing checksum ends the check; a
  // default LoadCheck means everything matched.
  std::uint32_t version = contract_version();
  if (version != TESSALO_CONTRACT_VERSION) {
    return {LoadOutcome::contractVersionMismatch,
            "The engine library has contract version " + std::to_string(version) +
                ", but this application was built for version " +
                std::to_string(TESSALO_CONTRACT_VERSION) + ". Clean the project and rebuild it."};
  }
  for (const LibraryChecksum& checksum : checksums) {
    if (checksum.entry() != wire::checksum_of(checksum.operation)) {
      return {LoadOutcome::checksumMismatch,
              "The engine library's interface checksum for " + std::string(checksum.operation) +
                  " differs from this application's. Clean the project and rebuild it."};
    }
  }
  return {};
}

void enforce(const LoadCheck& check) {
  if (check.outcome != LoadOutcome::passed) fatal(check.message);
}

void ensure_loaded() {
  // The function-local static runs the check once, even when several threads arrive together. Each
  // later call only re-enforces the stored outcome, so a failed check stops the program on every
  // path that makes or releases a buffer.
  static const LoadCheck outcome = check_library(tessalo_apple_contract_version, library_checksums());
  enforce(outcome);
}

void ResultPolicy::overflow(std::size_t, std::size_t) {
  throw BindingError(BindingError::Case::bufferOverflow);
}
void ResultPolicy::bad_tag() { throw BindingError(BindingError::Case::unexpectedOptionalTag); }
// The engine never writes a negative count; reading one as a count past the end keeps it simple.
void ResultPolicy::negative_count() { throw BindingError(BindingError::Case::bufferOverflow); }
void ResultPolicy::bad_case() { throw BindingError(BindingError::Case::unexpectedEnumCase); }
void ResultPolicy::leftover(std::size_t) { throw BindingError(BindingError::Case::incompleteData); }
// Text is decoded lossily, so invalid UTF-8 in a result never fails a call.
std::string ResultPolicy::text(std::string_view bytes) { return wire::utf8_lossy(bytes); }

EngineError read_engine_error(std::span<const std::uint8_t> bytes) {
  wire::Reader<ResultPolicy> r(bytes);
  std::optional<EngineError> error;
  // An error buffer holds a big-endian int32 case index followed by that case's one field.
  switch (r.big_endian<std::int32_t>()) {
#define TESSALO_READ_CASE_(index, Name, field, kind) \
  case index: {                                      \
    wire::kinds::kind value{};                       \
    wire::read(r, value);                            \
    error = EngineError::Name(std::move(value));     \
    break;                                           \
  }
    TESSALO_ENGINE_ERROR_CASES(TESSALO_READ_CASE_)
#undef TESSALO_READ_CASE_
    default:
      ResultPolicy::bad_case();
  }
  // finish reports any bytes left after the field as incompleteData; error is always set here,
  // since an unknown index has already thrown.
  r.finish();
  return *error;
}

void raise_for_status(CallStatus& status, bool can_fail) {
  // The buffer is taken out of the status, and the status's copy is zeroed, so this function alone
  // decides whether it is released.
  const ByteBuffer buffer = status.errorBuf;
  status.errorBuf = ByteBuffer{};
  if (status.code == TESSALO_CALL_SUCCESS) return;
  if (status.code == TESSALO_CALL_CANCELLED) fatal("Cancellation not supported yet");
  // Such a buffer is neither read nor handed back: the engine refuses to release what it cannot
  // have made, and that stops the program.
  const std::optional<std::string> fault = unmade(buffer);
  switch (status.code) {
    case TESSALO_CALL_ERROR: {
      // A buffer the engine cannot have made is thrown past without being released.
      if (fault) throw BindingError(BindingError::Case::unexpectedStatusCode, *fault);
      // An operation that cannot fail has no error type to read, so its buffer is released unread.
      if (!can_fail) {
        release(buffer);
        throw BindingError(BindingError::Case::unexpectedCallError);
      }
      std::optional<EngineError> error;
      // The buffer is released on both paths: before a malformed error is rethrown, and before the
      // EngineError is thrown.
      try {
        error = read_engine_error({buffer.data, static_cast<std::size_t>(buffer.len)});
      } catch (...) {
        release(buffer);
        throw;
      }
      release(buffer);
      throw *error;
    }
    case TESSALO_CALL_PANIC: {
      // A message at no address reads as the empty text.
      if (buffer.data == nullptr && buffer.len > 0) throw BindingError(BindingError::Case::enginePanic, "");
      if (fault) throw BindingError(BindingError::Case::unexpectedStatusCode, *fault);
      // A panic with no message bytes gets the default text.
      std::string message = buffer.len > 0 ? wire::utf8_lossy({reinterpret_cast<const char*>(buffer.data),
                                                               static_cast<std::size_t>(buffer.len)})
                                           : std::string(default_panic_text);
      release(buffer);
      throw BindingError(BindingError::Case::enginePanic, std::move(message));
    }
    default:
      // An unknown code gets the generic description; its buffer is released only if the engine
      // could have made it.
      if (!fault) release(buffer);
      throw BindingError(BindingError::Case::unexpectedStatusCode);
  }
}

EngineError argument_too_large(EngineError::Case kind) {
  // Import and Export keep their case; any other, such as BadId, becomes Scheduler.
  std::string reason = "That is more than the engine can take at once: one piece of it is larger than 2 GiB.";
  if (kind == EngineError::Case::Import) return EngineError::Import(std::move(reason));
  if (kind == EngineError::Case::Export) return EngineError::Export(std::move(reason));
  return EngineError::Scheduler(std::move(reason));
}

Lowered::~Lowered() {
  for (const ByteBuffer& buffer : held_) release(buffer);
}

// Records the buffer and returns it unchanged, so lowering and registering fit in one expression.
ByteBuffer Lowered::operator()(ByteBuffer buffer) {
  held_.push_back(buffer);
  return buffer;
}

ByteBuffer lower_bytes(std::span<const std::uint8_t> bytes) {
  ensure_loaded();
  // The size check comes before the length is narrowed to int32 for BorrowedBytes; too large an
  // argument throws ArgumentTooLarge instead of stopping the program.
  if (bytes.size() > static_cast<std::size_t>(wire::max_count)) throw ArgumentTooLarge();
  CallStatus status{};
  ByteBuffer buffer = tessalo_apple_buffer_from_bytes(
      BorrowedBytes{static_cast<std::int32_t>(bytes.size()), bytes.data()}, &status);
  // Failing to make an argument buffer is not an error a caller can handle: it stops the program.
  if (status.code != TESSALO_CALL_SUCCESS) fatal("The engine could not make a buffer for an argument");
  return buffer;
}

ByteBuffer argument_buffer(std::size_t size) {
  ensure_loaded();
  if (size > static_cast<std::size_t>(wire::max_count)) throw ArgumentTooLarge();
  CallStatus status{};
  // Fresh zeroed memory: large buffers come straight from the system, which zeroes them anyway.
  ByteBuffer buffer = tessalo_apple_buffer_alloc(size, &status);
  if (status.code != TESSALO_CALL_SUCCESS) fatal("The engine could not make a buffer for an argument");
  return buffer;
}

ByteBuffer lower_string(std::string_view text) {
  // The string's bytes go over as they are, with no terminator added.
  return lower_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void release(ByteBuffer buffer) {
  ensure_loaded();
  CallStatus status{};
  tessalo_apple_buffer_free(buffer, &status);
  if (status.code != TESSALO_CALL_SUCCESS) fatal("The engine refused to release one of its buffers");
}

std::string lift_string(ByteBuffer buffer) {
  // A null address reads as empty text, whatever len says; the buffer is released after its bytes
  // are copied.
  std::string text = wire::utf8_lossy(
      buffer.data == nullptr ? std::string_view{}
                             : std::string_view(reinterpret_cast<const char*>(buffer.data),
                                                static_cast<std::size_t>(buffer.len)));
  release(buffer);
  return text;
}

}  // namespace tessalo::binding
