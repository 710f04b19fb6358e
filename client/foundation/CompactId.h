// An id (of an answer, a card, a device) held in 16 bytes when its text is a UUID in the form this
// application and the service write (lower-case hexadecimal, hyphenated, of the standard variant),
// and as the very text given otherwise, so that every id is written back exactly as it was read.
// A million answers name three ids each: as text they would take most of the collection's memory.
// Equal texts make equal ids; order and hashing follow the text. Copies may be used on any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tessalo {

class CompactId {
 public:
  // Characters of a UUID's text.
  static constexpr std::size_t uuidLength = 36;

  CompactId() = default;  // the empty text
  // Ids arrive as text from everywhere (files, the service, the engine, screens).
  CompactId(const QString& text);  // NOLINT(google-explicit-constructor)
  CompactId(QStringView text);     // NOLINT(google-explicit-constructor)
  static CompactId fromUtf8(std::string_view text);
  // The id of a UUID's text, or nothing for any other text.
  static std::optional<CompactId> fromUuid(std::string_view text);

  CompactId(const CompactId& other) noexcept : high_(other.high_), low_(other.low_) { retain(); }
  CompactId(CompactId&& other) noexcept
      : high_(std::exchange(other.high_, 0)), low_(std::exchange(other.low_, 0)) {}
  CompactId& operator=(const CompactId& other) noexcept {
    CompactId copy(other);
    swap(copy);
    return *this;
  }
  CompactId& operator=(CompactId&& other) noexcept {
    CompactId taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~CompactId() { release(); }
  void swap(CompactId& other) noexcept {
    std::swap(high_, other.high_);
    std::swap(low_, other.low_);
  }

  bool isEmpty() const { return high_ == 0 && low_ == 0; }
  bool isUuid() const { return (low_ >> 62) == 2; }
  // The length of its text in UTF-16 units.
  qsizetype size() const;

  QString toString() const;
  std::string toStdString() const;  // UTF-8
  // A UUID's text written at `out`, which has room for uuidLength characters.
  void writeUuid(char* out) const;
  // The text of an id that is not a UUID (empty for one that is).
  const QString& text() const;

  friend bool operator==(const CompactId& a, const CompactId& b) {
    if (a.high_ == b.high_ && a.low_ == b.low_) return true;
    // Texts are held apart from UUIDs, so only two texts can be equal in different places.
    return a.holdsText() && b.holdsText() && a.text() == b.text();
  }
  // The order of the texts, as QString compares them.
  friend std::strong_ordering operator<=>(const CompactId& a, const CompactId& b);
  friend size_t qHash(const CompactId& id, size_t seed = 0) { return id.hash(seed); }

 private:
  struct Shared;
  size_t hash(size_t seed) const;
  bool holdsText() const { return low_ == 0 && high_ != 0; }
  Shared* shared() const { return reinterpret_cast<Shared*>(static_cast<std::uintptr_t>(high_)); }
  void retain() const noexcept;
  void release() noexcept;
  template <class Char>
  bool readUuid(const Char* text, std::size_t size);

  // A UUID: its bytes, big-endian; the two bits of the variant (10) tell it from the rest. Text:
  // `low_` is 0 and `high_` points at the shared text (0 for the empty text).
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

}  // namespace tessalo
