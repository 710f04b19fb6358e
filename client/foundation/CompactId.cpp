/*
 * Implements CompactId's two encodings. A UUID text is parsed into two 64-bit words. Any other
 * text is kept in a heap-allocated Shared block whose address sits in high_, with low_ at 0; the
 * UUID's variant bits make low_ nonzero, which is how holdsText and isUuid tell the two apart.
 * retain and release count the copies of a Shared block atomically and delete it with the last
 * one, while conversion, ordering and hashing each branch on the encoding.
 */
#include "CompactId.h"

#include <QHashFunctions>

#include <atomic>

namespace tessalo {

struct CompactId::Shared {
  std::atomic<int> references{1};
  QString text;
};

namespace {

// Positions of the four hyphens in the 36-character 8-4-4-4-12 form.
constexpr std::size_t hyphens[] = {8, 13, 18, 23};

// 0 to 15 for a lower-case hexadecimal digit, -1 for anything else.
template <class Char>
int digitValue(Char c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

const QString& emptyText() {
  static const QString empty;
  return empty;
}

}  // namespace

template <class Char>
bool CompactId::readUuid(const Char* text, std::size_t size) {
  if (size != uuidLength) return false;
  // The 32 digits fill two words, 16 each, most significant digit first.
  std::uint64_t words[2] = {0, 0};
  int digits = 0;
  for (std::size_t at = 0; at < uuidLength; ++at) {
    if (at == hyphens[0] || at == hyphens[1] || at == hyphens[2] || at == hyphens[3]) {
      if (text[at] != '-') return false;
      continue;
    }
    const int value = digitValue(text[at]);
    if (value < 0) return false;
    std::uint64_t& word = words[digits / 16];
    // Example: text starting "0123" leaves words[0] beginning 0x0123 once its 16 digits have been
    // shifted in.
    word = word << 4 | static_cast<std::uint64_t>(value);
    ++digits;
  }
  if ((words[1] >> 62) != 2) return false;  // another variant: kept as text
  high_ = words[0];
  low_ = words[1];
  return true;
}

CompactId::CompactId(const QString& text) : CompactId(QStringView(text)) {}

CompactId::CompactId(QStringView text) {
  // Empty text stays all zero. readUuid writes the fields only on success, so a failed parse
  // leaves them zero before the text is copied into a new Shared holding one reference.
  if (text.isEmpty() || readUuid(text.utf16(), static_cast<std::size_t>(text.size()))) return;
  auto* shared = new Shared;
  shared->text = text.toString();
  high_ = reinterpret_cast<std::uintptr_t>(shared);
}

CompactId CompactId::fromUtf8(std::string_view text) {
  CompactId id;
  if (text.empty() || id.readUuid(text.data(), text.size())) return id;
  return CompactId(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<CompactId> CompactId::fromUuid(std::string_view text) {
  CompactId id;
  if (!id.readUuid(text.data(), text.size())) return std::nullopt;
  return id;
}

void CompactId::retain() const noexcept {
  // A relaxed increment is enough: the id being copied already holds a reference, so the block
  // cannot be freed meanwhile.
  if (holdsText()) shared()->references.fetch_add(1, std::memory_order_relaxed);
}

void CompactId::release() noexcept {
  // The acq_rel decrement orders every holder's use of the block before the delete performed by
  // the last one.
  if (holdsText() && shared()->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared();
}

qsizetype CompactId::size() const { return isUuid() ? qsizetype{uuidLength} : text().size(); }

const QString& CompactId::text() const { return holdsText() ? shared()->text : emptyText(); }

void CompactId::writeUuid(char* out) const {
  static constexpr char digits[] = "0123456789abcdef";
  int digit = 0;
  for (std::size_t at = 0; at < uuidLength; ++at) {
    if (at == hyphens[0] || at == hyphens[1] || at == hyphens[2] || at == hyphens[3]) {
      out[at] = '-';
      continue;
    }
    const std::uint64_t word = digit < 16 ? high_ : low_;
    // Digit n of a word occupies bits 60-4n to 63-4n, so digit 0 of high_ is its top four bits.
    out[at] = digits[(word >> (60 - 4 * (digit % 16))) & 0xF];
    ++digit;
  }
}

QString CompactId::toString() const {
  if (!isUuid()) return text();
  char uuid[uuidLength];
  writeUuid(uuid);
  return QString::fromLatin1(uuid, qsizetype{uuidLength});
}

std::string CompactId::toStdString() const {
  if (!isUuid()) return text().toStdString();
  std::string uuid(uuidLength, '\0');
  writeUuid(uuid.data());
  return uuid;
}

std::strong_ordering operator<=>(const CompactId& a, const CompactId& b) {
  // Lower-case hexadecimal digits sort as their values, and hyphens stand at the same places.
  if (a.isUuid() && b.isUuid()) {
    return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
  }
  // Mixed pairs and pairs of texts are compared by their full strings, so a UUID and a text order
  // by their texts.
  const int order = QString::compare(a.toString(), b.toString());
  return order < 0 ? std::strong_ordering::less : order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

size_t CompactId::hash(size_t seed) const {
  // Text in UUID form is always stored as words by the constructors, so equal ids always take the
  // same branch and hash alike.
  if (isUuid()) return qHashMulti(seed, high_, low_);
  return qHash(text(), seed);
}

}  // namespace tessalo
