// The fast reader behind json::decode for the large documents. simdjson reads the document on
// demand, in one pass and in order, so that no tree of a file of hundreds of megabytes is built;
// each record is filled from the fields met, and each leaf value the records do not read
// themselves is handed to the Qt-based reading's own codec as the QJsonValue Qt's parser would
// have made of it, so both give the same values. In a large document the list that fills most of
// it (a collection's answers) is read in pieces on several threads, proven to read as the one
// pass would (decodeSplit).
// Whatever could make the two differ (a key given twice, a negative zero, nesting deeper than
// Qt allows, a number Qt keeps otherwise) and every fault give up here, so that the Qt-based
// reading decides and words the fault exactly as before.
#include "foundation/JsonCoding.h"

#include "foundation/SafeFile.h"
#include "store/LocalCollection.h"
#include "store/PairedCache.h"
#include "tessalo/slices.h"

#include <simdjson.h>

#include <QScopeGuard>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tessalo::json {
namespace {

namespace od = simdjson::ondemand;

// Qt's parser refuses documents nested deeper than 1024; staying below it leaves every deep
// document to Qt.
constexpr std::size_t maxDepth = 512;

// Thrown where the fast reader cannot be sure of giving Qt's result.
struct GiveUp {};

template <class T>
T take(simdjson::simdjson_result<T> result) {
  T value;
  if (std::move(result).get(value) != simdjson::SUCCESS) throw GiveUp{};
  return value;
}

QString text(std::string_view view) { return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size())); }

// The reader walks the document once, in order, and reads every value it passes (an unknown
// field included), so that it sees every fault Qt's parser would: values it skipped would go
// unchecked.

// The bytes of a text that holds no escape and no control character, read where they lie: this
// spares the parser's copy of each text, which for a large file is as large as the file. Anything
// else is left to the parser's own reading (escapes) or to Qt (control characters).
std::optional<std::string_view> plainText(od::value& value) {
  const std::string_view token = value.raw_json_token();
  if (token.empty() || token.front() != '"') throw GiveUp{};
  for (std::size_t at = 1; at < token.size(); ++at) {
    const auto byte = static_cast<unsigned char>(token[at]);
    if (byte == '"') return token.substr(1, at - 1);
    if (byte == '\\') return std::nullopt;
    if (byte < 0x20) throw GiveUp{};
  }
  throw GiveUp{};
}

std::string_view textOf(od::value& value) {
  if (take(value.type()) != od::json_type::string) throw GiveUp{};
  if (const auto plain = plainText(value)) {
    (void)take(value.get_raw_json_string());  // moves past it
    return *plain;
  }
  return take(value.get_string());
}

// A key as it lies, for keys without escapes; one with an escape may equal another key only once
// unescaped, which is Qt's business.
std::string_view keyOf(od::field& field) {
  const char* raw = field.key().raw();
  for (const char* at = raw;; ++at) {
    if (*at == '"') return std::string_view(raw, static_cast<std::size_t>(at - raw));
    if (*at == '\\' || static_cast<unsigned char>(*at) < 0x20) throw GiveUp{};
  }
}

// The digits of a number's mantissa from its first that is not zero.
std::size_t significantDigits(std::string_view number) {
  std::size_t digits = 0;
  for (const char c : number) {
    if (c == 'e' || c == 'E') break;
    if ((c >= '1' && c <= '9') || (c == '0' && digits > 0)) ++digits;
  }
  return digits;
}

// A large file repeats short texts (each answer names its card and its device): equal ones share
// one QString, which spares most of reading's allocations. Keys point into the document or the
// parser's strings, which outlive the table.
class SharedTexts {
 public:
  QString text(std::string_view view) {
    if (view.size() > longest) return tessalo::json::text(view);
    if (lent_.data()) {
      // A piece read from a copy that the next piece overwrites: keys must point into the
      // document itself, and texts the parser unescaped into its own buffer are not kept.
      if (view.data() < lent_.data() || view.data() + view.size() > lent_.data() + lent_.size()) {
        return tessalo::json::text(view);
      }
      view = std::string_view(original_ + (view.data() - lent_.data()), view.size());
    }
    if (const auto found = texts_.find(view); found != texts_.end()) return found->second;
    QString made = tessalo::json::text(view);
    if (texts_.size() < most) texts_.emplace(view, made);
    return made;
  }

  // Texts are read from `copy`, whose bytes lie at `original` in the document.
  void readFrom(std::string_view copy, const char* original) {
    lent_ = copy;
    original_ = original;
  }

 private:
  static constexpr std::size_t longest = 64;
  static constexpr std::size_t most = 1 << 16;
  std::unordered_map<std::string_view, QString> texts_;
  std::string_view lent_;
  const char* original_ = nullptr;
};

// The table of the document being read on this thread.
thread_local SharedTexts* sharedTexts = nullptr;

// A document read with its big list left out, as `"key":[]`: the root's member `key` must be
// found, and its value must start at `at`, or the left-out list was not the root's.
struct Splice {
  std::string_view key;
  const char* at = nullptr;
  bool found = false;
};
thread_local Splice* splice = nullptr;

// The value as Qt's parser would hold it: integer literals that fit 64 bits as integers, other
// numbers as doubles.
QJsonValue qtValue(od::value value, std::size_t depth = 0) {
  // The parser reads on demand and leaves nesting to its reader.
  if (depth > maxDepth) throw GiveUp{};
  switch (take(value.type())) {
    case od::json_type::null:
      if (!take(value.is_null())) throw GiveUp{};
      return QJsonValue(QJsonValue::Null);
    case od::json_type::boolean: return take(value.get_bool());
    case od::json_type::number:
      switch (take(value.get_number_type())) {
        case od::number_type::signed_integer: return static_cast<qint64>(take(value.get_int64()));
        case od::number_type::unsigned_integer: return static_cast<double>(take(value.get_uint64()));
        case od::number_type::floating_point_number: {
          // This simdjson misreads decimals of more significant digits than it reads exactly (19);
          // our writer never writes them, so Qt may read them.
          if (significantDigits(value.raw_json_token()) > 19) throw GiveUp{};
          const double number = take(value.get_double());
          // Qt reads "-0" as the integer 0 and "-0.0" as negative zero; simdjson does not tell them apart.
          if (number == 0 && std::signbit(number)) throw GiveUp{};
          return number;
        }
      }
      throw GiveUp{};
    case od::json_type::string: return text(textOf(value));
    case od::json_type::array: {
      QJsonArray array;
      for (auto item : take(value.get_array())) array.append(qtValue(take(std::move(item)), depth + 1));
      return array;
    }
    case od::json_type::object: {
      QJsonObject object;
      for (auto found : take(value.get_object())) {
        od::field field = take(std::move(found));
        const QString key = text(keyOf(field));
        if (object.contains(key)) throw GiveUp{};
        object.insert(key, qtValue(field.value(), depth + 1));
      }
      return object;
    }
  }
  throw GiveUp{};
}

template <class T>
struct Fast {
  static T decode(od::value value, const Path& path) { return Codec<T>::decode(qtValue(value), path); }
};

// The two leaves that fill most of a large file, read without a QJsonValue in between: text, and
// integers written as such (anything else is left to the codec's own rules).
template <>
struct Fast<QString> {
  static QString decode(od::value value, const Path&) { return sharedTexts->text(textOf(value)); }
};

// Ids are mostly UUIDs, kept as their bytes; other ids as texts, `shared` among the shared ones.
CompactId idOf(std::string_view view, bool shared) {
  if (std::optional<CompactId> uuid = CompactId::fromUuid(view)) return std::move(*uuid);
  return shared ? sharedTexts->text(view) : text(view);
}

template <>
struct Fast<CompactId> {
  static CompactId decode(od::value value, const Path&) { return idOf(textOf(value), true); }
};

// An id names one record alone: looking it up among the shared texts would only miss.
struct UniqueText {
  static QString decode(od::value value, const Path&) { return text(textOf(value)); }
};
struct UniqueId {
  static CompactId decode(od::value value, const Path&) { return idOf(textOf(value), false); }
};

template <class T>
  requires(std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= 8)
struct Fast<T> {
  static T decode(od::value value, const Path& path) {
    if (take(value.type()) != od::json_type::number ||
        take(value.get_number_type()) != od::number_type::signed_integer) {
      return Codec<T>::decode(qtValue(value), path);
    }
    const std::int64_t number = take(value.get_int64());
    if constexpr (std::is_signed_v<T>) {
      if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) throw GiveUp{};
    } else {
      if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max()) throw GiveUp{};
    }
    return static_cast<T>(number);
  }
};

template <class T>
struct Fast<QList<T>> {
  static QList<T> decode(od::value value, const Path& path) {
    if (take(value.type()) != od::json_type::array) return Codec<QList<T>>::decode(qtValue(value), path);
    od::array array = take(value.get_array());
    QList<T> result;
    result.reserve(static_cast<qsizetype>(take(array.count_elements())));
    qsizetype index = 0;
    for (auto item : array) result.append(Fast<T>::decode(take(std::move(item)), Path{&path, nullptr, index++}));
    return result;
  }
};

template <class T>
struct Fast<BlockList<T>> {
  static BlockList<T> decode(od::value value, const Path& path) { return Fast<QList<T>>::decode(value, path); }
};

template <class T>
  requires Record<T>
struct Fast<T> {
  static T decode(od::value value, const Path& path) {
    if (take(value.type()) != od::json_type::object) throw GiveUp{};
    T record{};
    std::uint64_t seen = 0;  // members found, one bit each in declaration order
    for (auto found : take(value.get_object())) {
      od::field field = take(std::move(found));
      const std::string_view name = keyOf(field);
      od::value member = field.value();
      if (splice && path.parent == nullptr && path.key == nullptr && path.index < 0 && name == splice->key) {
        if (member.raw_json_token().data() != splice->at) throw GiveUp{};
        splice->found = true;
      }
      bool known = false;
      int index = 0;
      T::members(record, [&](const char* key, auto& into) {
        const int at = index++;
        if (known || name != key) return;
        if (at >= 64) throw GiveUp{};
        known = true;
        if (seen & (std::uint64_t{1} << at)) throw GiveUp{};  // which of the two Qt keeps is Qt's business
        seen |= std::uint64_t{1} << at;
        using Member = std::remove_cvref_t<decltype(into)>;
        const Path where{&path, key};
        if (take(member.is_null())) {
          if constexpr (!IsOptional<Member>::value) throw GiveUp{};
          into = Member{};
          return;
        }
        if constexpr (IsOptional<Member>::value) {
          into = Member{Fast<typename Member::value_type>::decode(member, where)};
        } else {
          using Reader = std::conditional_t<std::is_same_v<Member, QString>, UniqueText,
                                            std::conditional_t<std::is_same_v<Member, CompactId>, UniqueId, Fast<Member>>>;
          into = std::string_view(key) == "id" ? Reader::decode(member, where) : Fast<Member>::decode(member, where);
        }
      });
      if (!known) (void)qtValue(member);  // read only to be checked
    }
    int index = 0;
    T::members(record, [&](const char*, auto& into) {
      const int at = index++;
      if constexpr (!IsOptional<std::remove_cvref_t<decltype(into)>>::value) {
        if (!(seen & (std::uint64_t{1} << at))) throw GiveUp{};  // missing
      }
    });
    return record;
  }
};

// The whole document in `data` (followed by padding) as one record; throws GiveUp or DecodeError.
template <class T>
T decodeDocument(const char* data, std::size_t size) {
  od::parser parser;
  SharedTexts texts;
  sharedTexts = &texts;
  const auto forget = qScopeGuard([] { sharedTexts = nullptr; });
  if (parser.allocate(size, maxDepth) != simdjson::SUCCESS) throw GiveUp{};
  od::document document = take(parser.iterate(data, size, size + simdjson::SIMDJSON_PADDING));
  T value = Fast<T>::decode(take(document.get_value()), Path{});
  // Past the end of the root nothing may follow; a location there means something does.
  if (document.current_location().error() == simdjson::SUCCESS) throw GiveUp{};
  return value;
}

// The member that holds most of a large document, a list of records.
template <class T>
struct BigList;

template <>
struct BigList<LocalCollection> {
  static constexpr std::string_view key = "reviews";
  static auto& of(LocalCollection& collection) { return collection.reviews; }
};

template <>
struct BigList<PairedCache> {
  static constexpr std::string_view key = "events";
  static auto& of(PairedCache& cache) { return cache.events; }
};

// Bytes kept with the padding the parser reads past them, reused from one piece to the next so
// that few fresh pages are touched.
class PaddedBuffer {
 public:
  char* reserve(std::size_t size) {
    if (size > capacity_) {
      capacity_ = size + size / 8;  // the next piece may be a little longer
      bytes_ = std::make_unique_for_overwrite<char[]>(capacity_ + simdjson::SIMDJSON_PADDING);
    }
    std::memset(bytes_.get() + size, 0, simdjson::SIMDJSON_PADDING);
    return bytes_.get();
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
};

// The fewest bytes an element of the list can take and still be read (each required member
// present, its key without escapes, its value at least one byte), with its separating comma.
template <class Element>
std::size_t leastElementBytes() {
  Element element{};
  std::size_t bytes = 2;  // the braces and the separator, less the comma after the last member
  Element::members(element, [&](const char* key, auto& into) {
    if constexpr (!IsOptional<std::remove_cvref_t<decltype(into)>>::value) bytes += std::strlen(key) + 5;
  });
  return bytes;
}

// The start of the big list's value: the first `"key":[` whose quote is not escaped.
std::optional<std::size_t> findListStart(std::string_view document, std::string_view key) {
  const std::string pattern = '"' + std::string(key) + "\":[";
  // memmem, as finding each quote of the megabytes before the list one by one is slow.
  const auto find = [&](std::size_t from) -> std::size_t {
    const void* found = memmem(document.data() + from, document.size() - from, pattern.data(), pattern.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - document.data()) : std::string_view::npos;
  };
  for (std::size_t at = find(0); at != std::string_view::npos; at = find(at + 1)) {
    std::size_t backslashes = 0;
    while (backslashes < at && document[at - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at + pattern.size() - 1;
  }
  return std::nullopt;
}

// Fresh memory costs the most in faulting its pages in; in pages of 2 MB it costs a fraction.
// Only the whole large pages within the range are asked for, and asking is no more than a hint.
void preferLargePages(void* start, std::size_t bytes) {
  constexpr std::uintptr_t large = std::uintptr_t{2} << 20;
  const auto from = (reinterpret_cast<std::uintptr_t>(start) + large - 1) & ~(large - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(large - 1);
  if (to > from) (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The likely end of the list (its `]`, after the `}` of its last element): the last such `]` of
// the document, as the list is mostly written last. Only a guess, checked once the list is read.
std::size_t guessListEnd(const char* data, std::size_t first, std::size_t size) {
  for (std::size_t before = size; before > first;) {
    const void* found = memrchr(data + first, ']', before - first);
    if (!found) break;
    before = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (data[before - 1] == '}') return before;
  }
  return std::string_view::npos;
}

// A large document read with its big list split into pieces read on several threads, or nothing
// whenever that cannot be sure of reading it as decodeDocument reads it.
// The rest of the document is read as one with the list left out (`"key":[]`), which proves the
// list is the root's member and that all else is sound. The list's pieces end where an element
// ends (`},{`) and each is read alone as a list; as the first starts where an element starts,
// each one read whole proves that the next starts where an element starts too. Elements are
// records, so the list ends at its first `]`, which the piece holding it finds.
template <class T>
std::optional<T> decodeSplit(const char* data, std::size_t size, const Splitting& splitting) {
  using List = std::remove_cvref_t<decltype(BigList<T>::of(std::declval<T&>()))>;
  using Element = typename List::value_type;
  constexpr std::size_t none = std::string_view::npos;
  const std::string_view document(data, size);
  const std::optional<std::size_t> open = findListStart(document, BigList<T>::key);
  if (!open || size - *open - 1 < static_cast<std::size_t>(splitting.least)) return std::nullopt;
  const std::size_t first = *open + 1;
  const auto pieceBytes = static_cast<std::size_t>(std::max<qsizetype>(splitting.piece, 1));
  const std::size_t pieces = (size - first + pieceBytes - 1) / pieceBytes;

  // The `}` of the first `},{` at or after piece k's offset, where piece k starts (piece 0 starts
  // at the list's start).
  const auto boundary = [&](std::size_t k) {
    const std::size_t from = first + k * pieceBytes;
    return from < size ? document.find("},{", from) : none;
  };

  const std::size_t most = (size - first + 1) / leastElementBytes<Element>() + 1;
  QArrayDataPointer<Element> built(QTypedArrayData<Element>::allocate(static_cast<qsizetype>(most)));
  preferLargePages(built.data(), static_cast<std::size_t>(built.constAllocatedCapacity()) * sizeof(Element));
  // Where each piece's elements go, known once the pieces before it are read. Pieces are taken
  // in order, so the one a piece waits for is always being read.
  constexpr qsizetype unknown = -1;
  constexpr qsizetype failed = -2;
  constexpr qsizetype ended = -3;  // the list ended in an earlier piece
  std::vector<std::atomic<qsizetype>> placed(pieces + 1);
  for (auto& at : placed) at.store(unknown, std::memory_order_relaxed);
  placed[0].store(0, std::memory_order_relaxed);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> givenUp{false};
  std::atomic<qsizetype> constructed{0};
  std::size_t close = none;  // set by the piece that holds the list's end

  const auto read = [&] {
    od::parser parser;
    PaddedBuffer buffer;
    std::vector<Element> elements;
    SharedTexts texts;
    sharedTexts = &texts;
    const auto forget = qScopeGuard([] { sharedTexts = nullptr; });
    const Path listPath{nullptr, BigList<T>::key.data()};
    // The piece's elements into `elements`, and where the list ends when it ends in this piece;
    // nothing when they cannot be read here.
    const auto readPiece = [&](std::size_t piece) -> std::optional<std::size_t> {
      const std::size_t from = piece == 0 ? first : boundary(piece);
      if (from == none) return std::nullopt;  // past the list's end
      const std::size_t start = piece == 0 ? from : from + 2;
      const std::size_t following = boundary(piece + 1);
      const std::size_t stop = following == none ? size : following + 1;
      if (stop <= start) return none;  // within an element longer than a piece: nothing to read
      std::size_t length = stop - start;
      char* copy = buffer.reserve(length + 2);
      std::memcpy(copy + 1, data + start, length);
      std::size_t ends = none;
      if (const void* bracket = std::memchr(copy + 1, ']', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(bracket) - (copy + 1));
        ends = start + length;
        if (length == 0 || copy[length] != '}') return std::nullopt;
        std::memset(copy + length + 2, 0, simdjson::SIMDJSON_PADDING);
      } else if (following == none) {
        return std::nullopt;  // the list has no end
      }
      copy[0] = '[';
      copy[length + 1] = ']';
      texts.readFrom(std::string_view(copy + 1, length), data + start);
      // A piece's elements lie one level less deep than in the document.
      if (length + 2 > parser.capacity() &&
          parser.allocate(length + 2 + length / 8, maxDepth - 1) != simdjson::SUCCESS) {
        return std::nullopt;
      }
      od::document list = take(parser.iterate(copy, length + 2, length + 2 + simdjson::SIMDJSON_PADDING));
      qsizetype index = 0;
      for (auto item : take(list.get_array())) {
        elements.push_back(Fast<Element>::decode(take(std::move(item)), Path{&listPath, nullptr, index++}));
      }
      if (list.current_location().error() == simdjson::SUCCESS) return std::nullopt;
      return ends;
    };
    for (std::size_t piece; (piece = next.fetch_add(1)) < pieces;) {
      std::optional<std::size_t> outcome;
      if (!givenUp.load(std::memory_order_relaxed)) {
        try {
          outcome = readPiece(piece);
        } catch (...) {
          // Any fault, and any doubt, is left to the reading of the whole document.
        }
      }
      placed[piece].wait(unknown, std::memory_order_acquire);
      const qsizetype at = placed[piece].load(std::memory_order_acquire);
      const auto count = static_cast<qsizetype>(elements.size());
      qsizetype after = ended;
      if (at == ended) {
        // Read in vain: it lies past the list.
      } else if (!outcome || at == failed || at + count > built.constAllocatedCapacity()) {
        givenUp.store(true, std::memory_order_relaxed);
        after = failed;
      } else {
        std::uninitialized_move(elements.begin(), elements.end(), built.data() + at);
        constructed.store(at + count, std::memory_order_relaxed);
        if (*outcome == none) {
          after = at + count;
        } else {
          close = *outcome;
        }
      }
      elements.clear();
      placed[piece + 1].store(after, std::memory_order_release);
      placed[piece + 1].notify_all();
    }
  };

  // The document without its list: head, `[]`, and what follows the list.
  const auto readRest = [&](std::size_t end) -> std::optional<T> {
    try {
      const std::size_t restSize = first + 1 + (size - end - 1);
      PaddedBuffer restBuffer;
      char* restBytes = restBuffer.reserve(restSize);
      std::memcpy(restBytes, data, first);
      restBytes[first] = ']';
      std::memcpy(restBytes + first + 1, data + end + 1, size - end - 1);
      Splice found{BigList<T>::key, restBytes + first - 1};
      splice = &found;
      const auto forget = qScopeGuard([] { splice = nullptr; });
      T decoded = decodeDocument<T>(restBytes, restSize);
      if (found.found) return decoded;
    } catch (...) {
    }
    return std::nullopt;
  };

  std::optional<T> rest;
  const std::size_t guess = guessListEnd(data, first, size);
  // Each reader takes the next piece until none is left; this thread reads the rest of the
  // document first.
  forEachSlice(sliceCount(pieces, 1), [&](std::size_t reader) {
    if (reader == 0 && guess != none) rest = readRest(guess);
    read();
  });
  // Whatever was put in place is the list's, to be let go with it when reading failed.
  built.size = constructed.load(std::memory_order_relaxed);
  if (placed[pieces].load(std::memory_order_relaxed) != ended) return std::nullopt;
  if (close != guess) rest = readRest(close);
  if (!rest) return std::nullopt;
  BigList<T>::of(*rest) = List(QList<Element>(std::move(built)));
  return rest;
}

}  // namespace

template <class T>
std::optional<T> decodeFast(const QByteArray& bytes, bool padded, const Splitting& splitting) {
  static_assert(readPadding >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
  try {
    const auto size = static_cast<std::size_t>(bytes.size());
    std::optional<simdjson::padded_string> copy;
    if (!padded) copy.emplace(bytes.constData(), size);
    const char* data = copy ? copy->data() : bytes.constData();
    if (bytes.size() >= splitting.least) {
      if (std::optional<T> split = decodeSplit<T>(data, size, splitting)) return split;
    }
    return decodeDocument<T>(data, size);
  } catch (const GiveUp&) {
    return std::nullopt;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

template <class T>
std::optional<T> decodeSplitOnly(const QByteArray& bytes, const Splitting& splitting) {
  const simdjson::padded_string copy(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return decodeSplit<T>(copy.data(), copy.size(), splitting);
}

template std::optional<LocalCollection> decodeFast<LocalCollection>(const QByteArray&, bool, const Splitting&);
template std::optional<PairedCache> decodeFast<PairedCache>(const QByteArray&, bool, const Splitting&);
template std::optional<LocalCollection> decodeSplitOnly<LocalCollection>(const QByteArray&, const Splitting&);
template std::optional<PairedCache> decodeSplitOnly<PairedCache>(const QByteArray&, const Splitting&);

}  // namespace tessalo::json
