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
#include <unordered_map>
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

// A UUID needs no escape.
template <>
struct Write<CompactId> {
  static void to(Out& out, const CompactId& value) {
    if (!value.isUuid()) {
      putText(out, value.text());
      return;
    }
    char* at = out.room(CompactId::uuidLength + 2);
    *at++ = '"';
    value.writeUuid(at);
    at += CompactId::uuidLength;
    *at++ = '"';
    out.advance(at);
  }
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

template <class T, class List>
void writeArray(Out& out, const List& values) {
  out.put('[');
  bool first = true;
  for (const T& value : values) {
    if (!first) out.put(',');
    first = false;
    Write<T>::to(out, value);
  }
  out.put(']');
}

template <class T>
struct Write<QList<T>> {
  static void to(Out& out, const QList<T>& values) { writeArray<T>(out, values); }
};

template <class T>
struct Write<BlockList<T>> {
  static void to(Out& out, const BlockList<T>& values) { writeArray<T>(out, values); }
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
// memory stays a few megabytes. The blocks a file written earlier holds are copied from it: their
// text cannot have changed, since the block it was made from is held unchanged.
template <class T>
bool encodeElements(const BlockList<T>& values, const PutPiece& put, qint64 at,
                    const std::vector<BlockText<T>>& earlier, const WrittenFile* file,
                    std::vector<BlockText<T>>* kept) {
  constexpr qsizetype perRun = 4096;
  std::unordered_map<const T*, const BlockText<T>*> written;
  if (file) {
    for (const BlockText<T>& text : earlier) written.emplace(text.block.constData(), &text);
  }
  const auto writtenText = [&](const QList<T>& block) -> const BlockText<T>* {
    const auto found = written.find(block.constData());
    return found != written.end() && found->second->block.size() == block.size() ? found->second : nullptr;
  };

  // In the order written: runs of a block's elements to encode, or a block's earlier text.
  struct Piece {
    std::size_t block;
    qsizetype index;  // of its first element in the list
    qsizetype from;   // in the block
    qsizetype to;
    const BlockText<T>* text;
  };
  const std::vector<QList<T>>& blocks = values.blocks();
  std::vector<Piece> pieces;
  qsizetype index = 0;
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    const qsizetype size = blocks[block].size();
    if (const BlockText<T>* text = writtenText(blocks[block])) {
      pieces.push_back({block, index, 0, size, text});
    } else {
      for (qsizetype from = 0; from < size; from += perRun) {
        pieces.push_back({block, index + from, from, std::min(size, from + perRun), nullptr});
      }
    }
    index += size;
  }

  bool refused = false;
  const auto give = [&](QByteArrayView bytes) {
    at += bytes.size();
    if (!put(bytes)) refused = true;
    return !refused;
  };
  // Where each block's text begins in this file, and the settled ones noted once they end.
  qint64 blockAt = 0;
  const auto begun = [&](const Piece& piece) {
    if (piece.from == 0) blockAt = at + (piece.index > 0 ? 1 : 0);
  };
  const auto ended = [&](const Piece& piece, qint64 end) {
    const QList<T>& block = blocks[piece.block];
    if (!kept || piece.to != block.size()) return;
    if (piece.block + 1 < blocks.size() || block.size() >= BlockList<T>::blockSize) {
      kept->push_back({block, blockAt, end - blockAt});
    }
  };

  const auto window = static_cast<std::size_t>(sliceCount(static_cast<std::size_t>(values.size()), perRun));
  std::vector<QByteArray> texts(window);
  for (std::size_t next = 0; next < pieces.size();) {
    if (const Piece& piece = pieces[next]; piece.text) {
      // Blocks side by side in the earlier file are copied as one, the commas between them included.
      std::size_t last = next;
      while (last + 1 < pieces.size() && pieces[last + 1].text &&
             pieces[last + 1].text->at == pieces[last].text->at + pieces[last].text->size + 1) {
        ++last;
      }
      if (piece.index > 0 && !give(",")) return false;
      const qint64 start = at;
      const qint64 length = pieces[last].text->at + pieces[last].text->size - piece.text->at;
      if (!file->copy(piece.text->at, length, give)) {
        if (refused) return false;
        throw StaleText();
      }
      for (std::size_t copied = next; copied <= last; ++copied) {
        blockAt = start + (pieces[copied].text->at - piece.text->at);
        ended(pieces[copied], blockAt + pieces[copied].text->size);
      }
      next = last + 1;
      continue;
    }
    std::size_t runs = 0;
    while (runs < window && next + runs < pieces.size() && !pieces[next + runs].text) ++runs;
    forEachSlice(runs, [&](std::size_t run) {
      const Piece& piece = pieces[next + run];
      const QList<T>& block = blocks[piece.block];
      Out out;
      for (qsizetype element = piece.from; element < piece.to; ++element) {
        if (piece.index + element - piece.from > 0) out.put(',');
        Write<T>::to(out, block[element]);
      }
      texts[run] = out.take();
    });
    for (std::size_t run = 0; run < runs; ++run) {
      const Piece& piece = pieces[next + run];
      begun(piece);
      if (!give(texts[run])) return false;
      texts[run] = QByteArray();
      ended(piece, at);
    }
    next += runs;
  }
  return true;
}

template QByteArray encodeFast<LocalCollection>(const LocalCollection&);
template QByteArray encodeFast<PairedCache>(const PairedCache&);
template QByteArray encodeFast<QList<Server::Review>>(const QList<Server::Review>&);
template bool encodeElements<Server::Review>(const Server::Reviews&, const PutPiece&, qint64,
                                              const std::vector<BlockText<Server::Review>>&, const WrittenFile*,
                                              std::vector<BlockText<Server::Review>>*);

}  // namespace tessalo::json
