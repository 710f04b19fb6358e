// The records the engine interface takes and returns, and its two error types. The records are
// generated from the interface table in tessalo_engine.h (see its lists for every field, in wire
// order); each is a plain value with equality over every field and a hash that agrees with it.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessalo_engine.h"
#include "tessalo_engine_wire.hpp"

namespace tessalo {
namespace records {

using namespace ::tessalo::wire::kinds;

#define TESSALO_RECORD_FORWARD_(Name, FIELDS) \
  struct Name;                                \
  using seq_##Name = std::vector<Name>;
TESSALO_RECORDS(TESSALO_RECORD_FORWARD_)
#undef TESSALO_RECORD_FORWARD_

#define TESSALO_RECORD_MEMBER_(kind, app, engine) kind app{};
#define TESSALO_RECORD_DEFINE_(Name, FIELDS)                   \
  struct Name {                                                \
    FIELDS(TESSALO_RECORD_MEMBER_)                             \
    friend bool operator==(const Name&, const Name&) = default; \
  };                                                           \
  TESSALO_WIRE_RECORD_CODEC(Name, FIELDS, APP)
TESSALO_RECORDS(TESSALO_RECORD_DEFINE_)
#undef TESSALO_RECORD_DEFINE_
#undef TESSALO_RECORD_MEMBER_

// Hashing agrees with equality: -0 hashes as 0, and absent optionals alike.
inline void hash_into(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
template <class T>
void hash_field(std::size_t& seed, const T& value) {
  if constexpr (std::is_same_v<T, float>) {
    hash_into(seed, std::hash<float>{}(value == 0.0f ? 0.0f : value));
  } else if constexpr (requires { value.has_value(); }) {
    hash_into(seed, value.has_value() ? 1 : 0);
    if (value) hash_field(seed, *value);
  } else if constexpr (requires { value.begin(); } && !std::is_same_v<T, std::string>) {
    hash_into(seed, value.size());
    for (const auto& item : value) hash_field(seed, item);
  } else if constexpr (requires { hash_value(value); }) {
    hash_into(seed, hash_value(value));  // a record
  } else {
    hash_into(seed, std::hash<T>{}(value));
  }
}

#define TESSALO_RECORD_HASH_FIELD_(kind, app, engine) hash_field(seed, value.app);
#define TESSALO_RECORD_HASH_(Name, FIELDS)        \
  inline std::size_t hash_value(const Name& value) { \
    std::size_t seed = 0;                         \
    FIELDS(TESSALO_RECORD_HASH_FIELD_)            \
    return seed;                                  \
  }
TESSALO_RECORDS(TESSALO_RECORD_HASH_)
#undef TESSALO_RECORD_HASH_
#undef TESSALO_RECORD_HASH_FIELD_

}  // namespace records

#define TESSALO_RECORD_EXPORT_(Name, FIELDS) using records::Name;
TESSALO_RECORDS(TESSALO_RECORD_EXPORT_)
#undef TESSALO_RECORD_EXPORT_

// The engine's error: a case and its one field (BadId and BadRating carry the value given,
// Scheduler, Import and Export a reason a person can read).
class EngineError : public std::exception {
 public:
  enum class Case : std::int32_t { BadId = 1, BadRating = 2, Scheduler = 3, Import = 4, Export = 5 };

  static EngineError BadId(std::string value) { return EngineError(Case::BadId, std::move(value), 0); }
  static EngineError BadRating(std::uint8_t value) { return EngineError(Case::BadRating, {}, value); }
  static EngineError Scheduler(std::string reason) { return EngineError(Case::Scheduler, std::move(reason), 0); }
  static EngineError Import(std::string reason) { return EngineError(Case::Import, std::move(reason), 0); }
  static EngineError Export(std::string reason) { return EngineError(Case::Export, std::move(reason), 0); }

  Case kind() const { return kind_; }
  // BadId's value, or the reason of Scheduler, Import and Export.
  const std::string& text() const { return text_; }
  // BadRating's value.
  std::uint8_t rating() const { return rating_; }

  // A debug rendering: the type, the case and its labelled field, e.g.
  // EngineError.BadRating(value: 7).
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const EngineError& a, const EngineError& b) {
    return a.kind_ == b.kind_ && a.text_ == b.text_ && a.rating_ == b.rating_;
  }

 private:
  EngineError(Case kind, std::string text, std::uint8_t rating);

  Case kind_;
  std::string text_;
  std::uint8_t rating_;
  std::string description_;
};

std::size_t hash_value(const EngineError& error);

// The binding layer's own failures: a result it cannot read, or a status it cannot accept.
class BindingError : public std::exception {
 public:
  enum class Case {
    bufferOverflow,
    incompleteData,
    unexpectedOptionalTag,
    unexpectedEnumCase,
    unexpectedStatusCode,
    unexpectedCallError,
    enginePanic,
  };

  // `message`: for enginePanic, the engine's message; for unexpectedStatusCode, what was wrong
  // with a status whose code was known (empty: the code itself was not).
  explicit BindingError(Case kind, std::string message = {});

  Case kind() const { return kind_; }
  // The description; for enginePanic, the engine's message.
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const BindingError& a, const BindingError& b) {
    return a.kind_ == b.kind_ && a.description_ == b.description_;
  }

 private:
  Case kind_;
  std::string description_;
};

}  // namespace tessalo

#define TESSALO_RECORD_STD_HASH_(Name, FIELDS)                                        \
  template <>                                                                         \
  struct std::hash<tessalo::Name> {                                                   \
    std::size_t operator()(const tessalo::Name& value) const { return hash_value(value); } \
  };
TESSALO_RECORDS(TESSALO_RECORD_STD_HASH_)
#undef TESSALO_RECORD_STD_HASH_

template <>
struct std::hash<tessalo::EngineError> {
  std::size_t operator()(const tessalo::EngineError& value) const { return tessalo::hash_value(value); }
};
