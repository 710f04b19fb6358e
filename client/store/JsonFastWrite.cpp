// The fast writer behind json::encode for the large documents. It writes the very bytes Qt's
// compact writing writes: members in Qt's key order, text escaped as Qt escapes it (control
// characters, quotes and backslashes escaped, a lone surrogate as \uXXXX, everything else as
// UTF-8), integers in decimal. Every other leaf (floats, dates, maps) is coded by its own codec
// and written by Qt itself, so its form cannot drift.
#include "foundation/JsonCoding.h"

#include "store/LocalCollection.h"
#include "store/PairedCache.h"
#include "tessalo/slices.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace tessalo::json {
namespace {

// A growing byte buffer that hands out room to write into.
class Out {
 public:
  Out() { bytes_.resize(1 << 16); }

  char* room(qsizetype size) {
    if (used_ + size > bytes_.size()) bytes_.resize(std::max(bytes_.size() * 2, used_ + size));
    return bytes_.data() + used_;
  }
  void advance(const char* end) { used_ = end - bytes_.constData(); }
  void put(char c) { *room(1) = c; ++used_; }
  void put(std::string_view text) {
    std::memcpy(room(static_cast<qsizetype>(text.size())), text.data(), text.size());
    used_ += static_cast<qsizetype>(text.size());
  }
  QByteArray take() {
    bytes_.resize(used_);
    return std::move(bytes_);
  }
  qsizetype size() const { return used_; }
  QByteArrayView view() const { return QByteArrayView(bytes_.constData(), used_); }
  void clear() { used_ = 0; }

 private:
  QByteArray bytes_;
  qsizetype used_ = 0;
};

char hexDigit(unsigned value) { return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10); }

char* escapedUnit(char* at, char16_t unit, int digits) {
  *at++ = '\\';
  *at++ = 'u';
  for (int shift = 12; shift >= 0; shift -= 4) *at++ = shift / 4 < digits ? hexDigit((unit >> shift) & 0xF) : '0';
  return at;
}

void putText(Out& out, QStringView text) {
  const char16_t* unit = text.utf16();
  const char16_t* const end = unit + text.size();
  // At most six bytes per unit (\uXXXX), and the quotes.
  char* at = out.room(text.size() * 6 + 2);
  *at++ = '"';
  while (unit != end) {
    const char16_t u = *unit++;
    if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
      *at++ = static_cast<char>(u);
    } else if (u < 0x80) {
      *at++ = '\\';
      switch (u) {
        case '"': *at++ = '"'; break;
        case '\\': *at++ = '\\'; break;
        case '\b': *at++ = 'b'; break;
        case '\f': *at++ = 'f'; break;
        case '\n': *at++ = 'n'; break;
        case '\r': *at++ = 'r'; break;
        case '\t': *at++ = 't'; break;
        default: at = escapedUnit(at - 1, u, 2);
      }
    } else if (u < 0x800) {
      *at++ = static_cast<char>(0xC0 | (u >> 6));
      *at++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (!QChar::isSurrogate(u)) {
      *at++ = static_cast<char>(0xE0 | (u >> 12));
      *at++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
      const char32_t point = QChar::surrogateToUcs4(u, *unit++);
      *at++ = static_cast<char>(0xF0 | (point >> 18));
      *at++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (point & 0x3F));
    } else {
      at = escapedUnit(at, u, 4);
    }
  }
  *at++ = '"';
  out.advance(at);
}

// Any value as Qt writes it; numbers other than integers are left to Qt's own formatting.
void putQt(Out& out, const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String: putText(out, value.toString()); return;
    case QJsonValue::Bool: out.put(value.toBool() ? std::string_view("true") : std::string_view("false")); return;
    case QJsonValue::Null: out.put(std::string_view("null")); return;
    case QJsonValue::Object: out.put(writeCompact(value).toStdString()); return;
    default: {
      const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
      out.put(std::string_view(wrapped.constData() + 1, static_cast<std::size_t>(wrapped.size() - 2)));
    }
  }
}

template <class T>
struct Write {
  static void to(Out& out, const T& value) { putQt(out, Codec<T>::encode(value)); }
};

template <>
struct Write<QString> {
  static void to(Out& out, const QString& value) { putText(out, value); }
};

template <>
struct Write<bool> {
  static void to(Out& out, bool value) { out.put(value ? std::string_view("true") : std::string_view("false")); }
};

template <class T>
  requires(std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= 8)
struct Write<T> {
  static void to(Out& out, T value) {
    char* at = out.room(24);
    out.advance(std::to_chars(at, at + 24, static_cast<qint64>(value)).ptr);
  }
};

template <class T>
struct Write<QList<T>> {
  static void to(Out& out, const QList<T>& values) {
    out.put('[');
    bool first = true;
    for (const T& value : values) {
      if (!first) out.put(',');
      first = false;
      Write<T>::to(out, value);
    }
    out.put(']');
  }
};

template <class T>
struct Write<BlockList<T>> {
  static void to(Out& out, const BlockList<T>& values) {
    out.put('[');
    bool first = true;
    for (const T& value : values) {
      if (!first) out.put(',');
      first = false;
      Write<T>::to(out, value);
    }
    out.put(']');
  }
};

// Qt keeps an object's members sorted by key; record keys are ASCII, so byte order is Qt's order.
template <class T>
  requires Record<T>
struct Write<T> {
  static constexpr std::size_t maxMembers = 32;

  struct Member {
    std::size_t index;
    std::string key;  // quoted, with its colon
  };
  // One member as the record gives it: where it lies, and how to write it when present.
  struct Slot {
    const void* member = nullptr;
    void (*write)(Out&, const void*) = nullptr;
  };

  static const std::vector<Member>& sorted() {
    static const std::vector<Member> members = [] {
      std::vector<Member> found;
      const T probe{};
      T::members(probe, [&](const char* key, const auto&) {
        Out quoted;
        putText(quoted, QString::fromLatin1(key));
        quoted.put(':');
        found.push_back({found.size(), quoted.take().toStdString()});
      });
      std::sort(found.begin(), found.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
      return found;
    }();
    return members;
  }

  template <class M>
  static void writeMember(Out& out, const void* member) {
    Write<M>::to(out, *static_cast<const M*>(member));
  }

  static void to(Out& out, const T& record) {
    const std::vector<Member>& order = sorted();
    if (order.size() > maxMembers) {
      putQt(out, Codec<T>::encode(record));
      return;
    }
    std::array<Slot, maxMembers> given{};
    std::size_t index = 0;
    T::members(record, [&](const char*, const auto& member) {
      using M = std::remove_cvref_t<decltype(member)>;
      Slot& slot = given[index++];
      if constexpr (IsOptional<M>::value) {
        if (member) slot = {&*member, &writeMember<typename M::value_type>};
      } else {
        slot = {&member, &writeMember<M>};
      }
    });
    out.put('{');
    bool first = true;
    for (const Member& member : order) {
      const Slot& slot = given[member.index];
      if (slot.write == nullptr) continue;
      if (!first) out.put(',');
      first = false;
      out.put(member.key);
      slot.write(out, slot.member);
    }
    out.put('}');
  }
};

}  // namespace

template <class T>
QByteArray encodeFast(const T& value) {
  Out out;
  Write<T>::to(out, value);
  return out.take();
}

// Runs of elements are encoded on several threads a window at a time and handed over in order,
// so that a save of a million answers takes a fraction of one thread's time while the text in
// memory stays a few megabytes.
template <class T>
bool encodeElements(const BlockList<T>& values, const PutPiece& put) {
  constexpr qsizetype perRun = 4096;
  const qsizetype total = values.size();
  const auto window = static_cast<qsizetype>(sliceCount(static_cast<std::size_t>(total), perRun));
  std::vector<QByteArray> texts(static_cast<std::size_t>(window));
  for (qsizetype start = 0; start < total; start += window * perRun) {
    const qsizetype runs = std::min(window, (total - start + perRun - 1) / perRun);
    forEachSlice(static_cast<std::size_t>(runs), [&](std::size_t run) {
      const qsizetype first = start + static_cast<qsizetype>(run) * perRun;
      const qsizetype last = std::min(total, first + perRun);
      Out out;
      auto value = values.from(first);
      for (qsizetype at = first; at < last; ++at, ++value) {
        if (at > 0) out.put(',');
        Write<T>::to(out, *value);
      }
      texts[run] = out.take();
    });
    for (qsizetype run = 0; run < runs; ++run) {
      if (!put(texts[static_cast<std::size_t>(run)])) return false;
    }
  }
  return true;
}

template QByteArray encodeFast<LocalCollection>(const LocalCollection&);
template QByteArray encodeFast<PairedCache>(const PairedCache&);
template QByteArray encodeFast<QList<Server::Review>>(const QList<Server::Review>&);
template bool encodeElements<Server::Review>(const Server::Reviews&, const PutPiece&);

}  // namespace tessalo::json
