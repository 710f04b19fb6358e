// The byte encoding of values inside a ByteBuffer and the operations' checksums, compiled from the
// table in tessalo_engine.h by both sides of the boundary. Header-only; the reader's failures are
// chosen by a policy, since the engine refuses what the application reads leniently.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tessalo_engine.h"

namespace tessalo::wire {

// The kinds the table names, as C++ types. Records add their own seq_<Record> aliases.
namespace kinds {
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;
using f32 = float;
using string = std::string;
using opt_u8 = std::optional<u8>;
using opt_u32 = std::optional<u32>;
using opt_i64 = std::optional<i64>;
using opt_f32 = std::optional<f32>;
using opt_string = std::optional<string>;
using seq_string = std::vector<string>;
using seq_f32 = std::vector<f32>;
using seq_u16 = std::vector<u16>;
using seq_u32 = std::vector<u32>;
using seq_opt_u32 = std::vector<opt_u32>;
using opt_seq_u32 = std::optional<seq_u32>;
using opt_seq_f32 = std::optional<seq_f32>;
}  // namespace kinds

inline constexpr std::int32_t max_count = 2147483647;

// ---- UTF-8 ----------------------------------------------------------------------------------

// Length of the well-formed sequence starting at text[at], or 0 with `bad` set to the length of
// the maximal ill-formed prefix (at least 1) that one replacement character stands for.
inline std::size_t utf8_sequence(std::string_view text, std::size_t at, std::size_t& bad) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  bad = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return 0;
    unsigned char next = byte(at + i);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
    bad = i + 1;
  }
  return length;
}

inline bool is_valid_utf8(std::string_view text) {
  std::size_t bad = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8_sequence(text, at, bad);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The text with every ill-formed sequence replaced by U+FFFD.
inline std::string utf8_lossy(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t bad = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8_sequence(text, at, bad);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      at += bad;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

// ---- writing ---------------------------------------------------------------------------------

// Writes into bytes of its own, or into a buffer of a size `measure` gave, or only counts: a large
// value is measured first and then written once where it goes, never regrown and copied.
class Writer {
 public:
  Writer() = default;
  // Writes into exactly `size` bytes at `into`; writing more is a fault of the caller's sizing.
  Writer(std::uint8_t* into, std::size_t size) : into_(into), size_(size), mode_(Mode::fixed) {}
  static Writer counting() {
    Writer w;
    w.mode_ = Mode::count;
    return w;
  }

  template <class Int>
  void big_endian(Int value) {
    using U = std::make_unsigned_t<Int>;
    auto bits = static_cast<U>(value);
    std::uint8_t* out = grow(sizeof(U));
    for (std::size_t i = 0; i < sizeof(U); ++i) {
      out[i] = static_cast<std::uint8_t>(bits >> (8 * (sizeof(U) - 1 - i)));
    }
  }
  void raw(std::string_view text) {
    // A count cannot say more (write_count saturates there); stating the bound keeps GCC 12 at
    // -O3 from assuming a length of nearly 2^64 bytes and reporting the copy as out of bounds.
    if (text.empty() || text.size() > static_cast<std::size_t>(max_count)) return;
    if (mode_ == Mode::count) {
      at_ += text.size();
      return;
    }
    std::memcpy(grow(text.size()), text.data(), text.size());
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  // Bytes written or counted so far.
  std::size_t size() const { return mode_ == Mode::own ? bytes_.size() : at_; }

 private:
  enum class Mode { own, fixed, count };

  // Room for `size` more bytes at the end. Written through a pointer rather than by push_back
  // and range insert, whose inlined growth paths GCC 12 misreads at -O3 as out of bounds.
  std::uint8_t* grow(std::size_t size) {
    if (mode_ == Mode::count) {
      at_ += size;
      return scratch_;  // only fixed-width numbers come here: a text is counted in raw()
    }
    if (mode_ == Mode::fixed) {
      if (size > size_ - at_) throw std::logic_error("a value wrote more than it measured");
      std::uint8_t* out = into_ + at_;
      at_ += size;
      return out;
    }
    const std::size_t at = bytes_.size();
    bytes_.resize(at + size);
    return bytes_.data() + at;
  }

  std::vector<std::uint8_t> bytes_;
  std::uint8_t* into_ = nullptr;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
  std::uint8_t scratch_[8] = {};
  Mode mode_ = Mode::own;
};

inline void write(Writer& w, std::uint8_t v) { w.big_endian(v); }
inline void write(Writer& w, std::uint16_t v) { w.big_endian(v); }
inline void write(Writer& w, std::uint32_t v) { w.big_endian(v); }
inline void write(Writer& w, std::int32_t v) { w.big_endian(v); }
inline void write(Writer& w, std::uint64_t v) { w.big_endian(v); }
inline void write(Writer& w, std::int64_t v) { w.big_endian(v); }
inline void write(Writer& w, float v) { w.big_endian(std::bit_cast<std::uint32_t>(v)); }
inline void write(Writer& w, bool v) { w.big_endian(static_cast<std::uint8_t>(v ? 1 : 0)); }
void write(Writer& w, const char* v) = delete;  // would pass as a bool

// A byte or item count beyond the i32 range the encoding carries. Encoding refuses it: a
// shortened count would make a buffer that the reader refuses or misreads.
struct CountTooLarge : std::length_error {
  CountTooLarge() : std::length_error("a value holds more than 2147483647 bytes or items, more than the engine interface carries") {}
};

inline void write_count(Writer& w, std::size_t count) {
  if (count > static_cast<std::size_t>(max_count)) throw CountTooLarge();
  w.big_endian(static_cast<std::int32_t>(count));
}

inline void write(Writer& w, std::string_view v) {
  write_count(w, v.size());
  w.raw(v);
}
inline void write(Writer& w, const std::string& v) { write(w, std::string_view(v)); }

template <class T>
void write(Writer& w, const std::optional<T>& v) {
  write(w, static_cast<std::uint8_t>(v ? 1 : 0));
  if (v) write(w, *v);
}

template <class T>
void write(Writer& w, const std::vector<T>& v) {
  write_count(w, v.size());
  for (const T& item : v) write(w, item);
}

// How many bytes the value's encoding takes.
template <class T>
std::size_t measure(const T& value) {
  Writer w = Writer::counting();
  write(w, value);
  return w.size();
}

// Writes the value into exactly measure(value) bytes at `into`.
template <class T>
void encode_into(const T& value, std::uint8_t* into, std::size_t size) {
  Writer w(into, size);
  write(w, value);
  if (w.size() != size) throw std::logic_error("a value wrote less than it measured");
}

template <class T>
std::vector<std::uint8_t> encode(const T& value) {
  std::vector<std::uint8_t> bytes(measure(value));
  encode_into(value, bytes.data(), bytes.size());
  return bytes;
}

// ---- reading ---------------------------------------------------------------------------------

// Policy: static members overflow(remaining, needed), bad_tag(), negative_count(), bad_case(),
// leftover(count) (all [[noreturn]]) and text(std::string_view) -> std::string.
template <class Policy>
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  const std::uint8_t* take(std::size_t needed) {
    std::size_t remaining = bytes_.size() - offset_;
    if (needed > remaining) Policy::overflow(remaining, needed);
    const std::uint8_t* at = bytes_.data() + offset_;
    offset_ += needed;
    return at;
  }

  template <class Int>
  Int big_endian() {
    const std::uint8_t* at = take(sizeof(Int));
    std::make_unsigned_t<Int> bits = 0;
    for (std::size_t i = 0; i < sizeof(Int); ++i) {
      bits = static_cast<std::make_unsigned_t<Int>>((bits << 8) | at[i]);
    }
    return static_cast<Int>(bits);
  }

  std::size_t count() {
    auto n = big_endian<std::int32_t>();
    if (n < 0) Policy::negative_count();
    return static_cast<std::size_t>(n);
  }

  bool tag() {
    auto t = big_endian<std::uint8_t>();
    if (t > 1) Policy::bad_tag();
    return t == 1;
  }

  std::size_t remaining() const { return bytes_.size() - offset_; }

  void finish() {
    if (remaining() != 0) Policy::leftover(remaining());
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

template <class P, class Int>
  requires std::is_integral_v<Int> && (!std::is_same_v<Int, bool>)
void read(Reader<P>& r, Int& v) {
  v = r.template big_endian<Int>();
}
template <class P>
void read(Reader<P>& r, float& v) {
  v = std::bit_cast<float>(r.template big_endian<std::uint32_t>());
}
template <class P>
void read(Reader<P>& r, bool& v) {
  v = r.template big_endian<std::uint8_t>() != 0;
}
template <class P>
void read(Reader<P>& r, std::string& v) {
  std::size_t n = r.count();
  const std::uint8_t* at = r.take(n);
  v = P::text(std::string_view(reinterpret_cast<const char*>(at), n));
}
template <class P, class T>
void read(Reader<P>& r, std::optional<T>& v) {
  v.reset();
  if (r.tag()) read(r, v.emplace());
}
template <class P, class T>
void read(Reader<P>& r, std::vector<T>& v) {
  std::size_t n = r.count();
  v.clear();
  // Every item takes at least one byte, so the buffer bounds what a hostile count can reserve.
  v.reserve(n < r.remaining() ? n : r.remaining());
  for (std::size_t i = 0; i < n; ++i) read(r, v.emplace_back());
}

// One value that must use every byte.
template <class T, class P>
T decode(std::span<const std::uint8_t> bytes) {
  Reader<P> r(bytes);
  T value{};
  read(r, value);
  r.finish();
  return value;
}

// ---- records ---------------------------------------------------------------------------------

// Codecs of a record type whose members carry the names of one column of the table: COLUMN is
// APP (applicationName) or ENGINE (engine_name). Expand inside the record's namespace with the
// kinds (and the seq_<Record> aliases) in scope, so each member's type is checked against the table.
#define TESSALO_WIRE_CHECK_APP_(kind, app, engine) \
  static_assert(std::is_same_v<decltype(value.app), kind>, "member differs from the table: " #app);
#define TESSALO_WIRE_CHECK_ENGINE_(kind, app, engine)           \
  static_assert(std::is_same_v<decltype(value.engine), kind>, \
                "member differs from the table: " #engine);
#define TESSALO_WIRE_WRITE_APP_(kind, app, engine) ::tessalo::wire::write(w, value.app);
#define TESSALO_WIRE_WRITE_ENGINE_(kind, app, engine) ::tessalo::wire::write(w, value.engine);
#define TESSALO_WIRE_READ_APP_(kind, app, engine) read(r, value.app);
#define TESSALO_WIRE_READ_ENGINE_(kind, app, engine) read(r, value.engine);

#define TESSALO_WIRE_RECORD_CODEC(Type, FIELDS, COLUMN)                                    \
  [[maybe_unused]] inline void write(::tessalo::wire::Writer& w, const Type& value) {      \
    FIELDS(TESSALO_WIRE_CHECK_##COLUMN##_)                                                  \
    FIELDS(TESSALO_WIRE_WRITE_##COLUMN##_)                                                  \
  }                                                                                        \
  template <class P>                                                                       \
  void read(::tessalo::wire::Reader<P>& r, Type& value) {                                  \
    using ::tessalo::wire::read;                                                           \
    FIELDS(TESSALO_WIRE_READ_##COLUMN##_)                                                   \
  }

// ---- checksums -------------------------------------------------------------------------------

struct Layout {
  std::string_view name;
  std::string_view text;
};

#define TESSALO_WIRE_LAYOUT_FIELD_(kind, app, engine) #kind " " #engine ";"
#define TESSALO_WIRE_LAYOUT_RECORD_(Name, FIELDS) Layout{#Name, #Name "{" FIELDS(TESSALO_WIRE_LAYOUT_FIELD_) "}"},
#define TESSALO_WIRE_LAYOUT_CASE_(index, Name, field, kind) #index " " #Name "(" #kind " " #field ");"

inline constexpr Layout layouts[] = {
    TESSALO_RECORDS(TESSALO_WIRE_LAYOUT_RECORD_)
    Layout{"EngineError", "EngineError{" TESSALO_ENGINE_ERROR_CASES(TESSALO_WIRE_LAYOUT_CASE_) "}"},
};

struct Operation {
  std::string_view name;       // the engine-side name, unique among the operations
  std::string_view signature;  // the table row as text
  bool can_fail;               // may end with status 1 and an EngineError
};

#define TESSALO_WIRE_OPERATION_(kind, object, name, params, result, error)                 \
  Operation{#name, #kind " " #object " " #name #params " -> " #result \
                                                                          " ! " #error,     \
            std::string_view(#error) == "EngineError"},

inline constexpr Operation operations[] = {TESSALO_APPLE_OPERATIONS(TESSALO_WIRE_OPERATION_)};
inline constexpr std::size_t operation_count = std::size(operations);

constexpr bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `name` occurs in `text` as a whole word ("seq_Review" mentions Review).
constexpr bool mentions(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    bool starts = at == 0 || !is_word_char(text[at - 1]);
    std::size_t end = at + name.size();
    bool ends = end == text.size() || !is_word_char(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

constexpr std::uint32_t fnv1a(std::uint32_t hash, std::string_view text) {
  for (char c : text) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

// A hash of the operation's row and of the layout of every record it reaches, so a changed
// parameter, result or record field changes the checksum of each operation that carries it.
constexpr std::uint16_t checksum(const Operation& operation) {
  std::uint32_t hash = fnv1a(2166136261u, operation.signature);
  std::array<bool, std::size(layouts)> reached{};
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < std::size(layouts); ++i) {
      if (reached[i]) continue;
      bool reaches = mentions(operation.signature, layouts[i].name);
      for (std::size_t j = 0; j < std::size(layouts) && !reaches; ++j) {
        reaches = reached[j] && mentions(layouts[j].text, layouts[i].name);
      }
      if (reaches) {
        reached[i] = grew = true;
        hash = fnv1a(hash, layouts[i].text);
      }
    }
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

constexpr std::size_t operation_index(std::string_view name) {
  for (std::size_t i = 0; i < operation_count; ++i) {
    if (operations[i].name == name) return i;
  }
  return operation_count;
}

constexpr std::uint16_t checksum_of(std::string_view name) {
  return checksum(operations[operation_index(name)]);
}

}  // namespace tessalo::wire
