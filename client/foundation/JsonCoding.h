// Strict JSON coding of plain records. A record lists its members once, in a static
// `members(record, visit)` that calls visit(key, member) for each; decoding, encoding and hashing
// all walk that list. Conventions: unknown keys are ignored; an optional member may be absent or
// null and is left out when it has no value; a required member that is absent, null or of another
// type makes the whole document undecodable. Integers must be whole and in their type's range;
// floats are written in their shortest form.
#pragma once

#include "BlockList.h"
#include "CompactId.h"
#include "DescribedError.h"
#include "SafeFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace tessalo {
struct LocalCollection;
struct PairedCache;
}  // namespace tessalo

namespace tessalo::json {

// Where a value sits in the document; rendered only when decoding fails.
struct Path {
  const Path* parent = nullptr;
  const char* key = nullptr;
  qsizetype index = -1;

  QString text() const;
};

[[noreturn]] void fail(const Path& path, const char* problem);

struct FieldProbe {
  template <class M>
  void operator()(const char*, M&) const {}
};

template <class T>
concept Record = requires(T& record, FieldProbe probe) { T::members(record, probe); };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct Codec;

template <>
struct Codec<QString> {
  static QString decode(const QJsonValue& value, const Path& path);
  static QJsonValue encode(const QString& value) { return value; }
};

// Read and written as the text it holds.
template <>
struct Codec<CompactId> {
  static CompactId decode(const QJsonValue& value, const Path& path) { return Codec<QString>::decode(value, path); }
  static QJsonValue encode(const CompactId& value) { return value.toString(); }
};

template <>
struct Codec<bool> {
  static bool decode(const QJsonValue& value, const Path& path);
  static QJsonValue encode(bool value) { return value; }
};

qint64 decodeInteger(const QJsonValue& value, const Path& path, qint64 min, qint64 max);

template <class T>
  requires(std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= 8)
struct Codec<T> {
  static T decode(const QJsonValue& value, const Path& path) {
    constexpr qint64 max = std::numeric_limits<T>::max() > std::numeric_limits<qint64>::max()
                               ? std::numeric_limits<qint64>::max()
                               : static_cast<qint64>(std::numeric_limits<T>::max());
    return static_cast<T>(decodeInteger(value, path, std::numeric_limits<T>::min(), max));
  }
  static QJsonValue encode(T value) { return static_cast<qint64>(value); }
};

template <>
struct Codec<float> {
  static float decode(const QJsonValue& value, const Path& path);
  static QJsonValue encode(float value);
};

template <>
struct Codec<double> {
  static double decode(const QJsonValue& value, const Path& path);
  static QJsonValue encode(double value);
};

// An absolute address kept as text.
template <>
struct Codec<QUrl> {
  static QUrl decode(const QJsonValue& value, const Path& path);
  static QJsonValue encode(const QUrl& value) { return value.toString(QUrl::FullyEncoded); }
};

template <class T>
struct Codec<QList<T>> {
  static QList<T> decode(const QJsonValue& value, const Path& path) {
    if (!value.isArray()) fail(path, "expected a list");
    const QJsonArray array = value.toArray();
    QList<T> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
      result.append(Codec<T>::decode(array.at(i), Path{&path, nullptr, i}));
    }
    return result;
  }
  static QJsonValue encode(const QList<T>& values) {
    QJsonArray array;
    for (const T& value : values) array.append(Codec<T>::encode(value));
    return array;
  }
};

// Written and read as the list it holds.
template <class T>
struct Codec<BlockList<T>> {
  static BlockList<T> decode(const QJsonValue& value, const Path& path) { return Codec<QList<T>>::decode(value, path); }
  static QJsonValue encode(const BlockList<T>& values) {
    QJsonArray array;
    for (const T& value : values) array.append(Codec<T>::encode(value));
    return array;
  }
};

template <>
struct Codec<QMap<QString, QString>> {
  static QMap<QString, QString> decode(const QJsonValue& value, const Path& path);
  static QJsonValue encode(const QMap<QString, QString>& map);
};

template <Record T>
struct Codec<T> {
  static T decode(const QJsonValue& value, const Path& path) {
    if (!value.isObject()) fail(path, "expected an object");
    const QJsonObject object = value.toObject();
    T record{};
    T::members(record, [&](const char* key, auto& member) {
      using Member = std::remove_cvref_t<decltype(member)>;
      const Path at{&path, key};
      const auto found = object.constFind(QLatin1String(key));
      const bool missing = found == object.constEnd() || found->isNull();
      if constexpr (IsOptional<Member>::value) {
        member = missing ? Member{}
                         : Member{Codec<typename Member::value_type>::decode(*found, at)};
      } else {
        if (missing) fail(at, "missing");
        member = Codec<Member>::decode(*found, at);
      }
    });
    return record;
  }

  static QJsonValue encode(const T& record) {
    QJsonObject object;
    T::members(record, [&](const char* key, const auto& member) {
      using Member = std::remove_cvref_t<decltype(member)>;
      if constexpr (IsOptional<Member>::value) {
        if (member) object.insert(QLatin1String(key), Codec<typename Member::value_type>::encode(*member));
      } else {
        object.insert(QLatin1String(key), Codec<Member>::encode(member));
      }
    });
    return object;
  }
};

QJsonValue parseDocument(const QByteArray& bytes);
QByteArray writeCompact(const QJsonValue& value);

// Documents large enough to be worth the fast reader (simdjson) first. A specialisation to true
// promises an instantiation of decodeFast<T> in JsonFast.cpp.
template <class T>
inline constexpr bool readFast = false;
template <>
inline constexpr bool readFast<LocalCollection> = true;
template <>
inline constexpr bool readFast<PairedCache> = true;

// How the fast reader shares out a document's big list of records (a collection's answers)
// among threads: only in documents of `least` bytes or more, in pieces of about `piece` bytes.
struct Splitting {
  qsizetype least = qsizetype{4} << 20;
  qsizetype piece = qsizetype{1} << 20;
};

// The document read by the fast reader with the same checks and the same result as below, or
// nothing whenever it cannot be sure of both (any fault included), so that the reading below
// then gives today's verdict and message.
// `padded`: readPadding bytes past the end may be read, so the bytes need no copy.
template <class T>
std::optional<T> decodeFast(const QByteArray& bytes, bool padded = false, const Splitting& splitting = {});

// The fast reader's reading with the big list split, or nothing whenever that is unsure and the
// reading of the document as one decides; for tests.
template <class T>
std::optional<T> decodeSplitOnly(const QByteArray& bytes, const Splitting& splitting);

// The whole document as one record; throws DecodeError. `padded` as for decodeFast.
template <class T>
T decode(const QByteArray& bytes, bool padded) {
  if constexpr (readFast<T>) {
    if (std::optional<T> fast = decodeFast<T>(bytes, padded)) return std::move(*fast);
  }
  return Codec<T>::decode(parseDocument(bytes), Path{});
}

// Bytes read by readWholeFile carry the padding in their capacity; others are copied.
template <class T>
T decode(const QByteArray& bytes) {
  return decode<T>(bytes, bytes.capacity() - bytes.size() >= readPadding);
}

template <class T>
T decode(const MappedFile& file) {
  return decode<T>(file.bytes(), true);
}

// Documents large enough to be worth a writer of their own. A specialisation to true promises an
// instantiation of encodeFast<T> in JsonFastWrite.cpp, which writes the very bytes Qt writes.
template <class T>
inline constexpr bool writeFast = readFast<T>;

template <class T>
QByteArray encodeFast(const T& value);

// A settled block of a list (one that appends no longer reach) and where a file written earlier
// holds its elements' text, without the comma before it. The block is held so that it cannot
// change: an edit copies it, and the copy is a block of its own.
template <class T>
struct BlockText {
  QList<T> block;
  qint64 at = 0;
  qint64 size = 0;
};

// Thrown when a file written earlier no longer gives the text it held.
class StaleText : public std::exception {
 public:
  const char* what() const noexcept override { return "a file written earlier could not be read back"; }
};

// The elements of a list as encode writes them between its brackets, handed to `put` in pieces of
// about a megabyte, so that a large list is never whole in memory as text. The blocks of
// `earlier` it still holds are copied from `file` rather than encoded, so that writing a list
// again after a few appends encodes only those. `at` is where in the file the first piece goes;
// `kept`, when given, receives where this writing put each settled block. False once `put`
// refused a piece; throws EncodeError, or StaleText. Instantiated in JsonFastWrite.cpp.
template <class T>
bool encodeElements(const BlockList<T>& values, const PutPiece& put, qint64 at = 0,
                    const std::vector<BlockText<T>>& earlier = {}, const WrittenFile* file = nullptr,
                    std::vector<BlockText<T>>* kept = nullptr);

// The Qt-based writing alone, which the fast writer must match byte for byte.
template <class T>
QByteArray encodeWithQt(const T& value) {
  return writeCompact(Codec<T>::encode(value));
}

// Compact JSON text; throws EncodeError for a value JSON cannot hold.
template <class T>
QByteArray encode(const T& value) {
  if constexpr (writeFast<T>) {
    return encodeFast(value);
  } else {
    return encodeWithQt(value);
  }
}


// Hashing over the same member list, so equal records hash alike.
template <class T>
size_t hashValue(const T& value, size_t seed);

template <class T>
size_t hashValue(const std::optional<T>& value, size_t seed) {
  return value ? hashValue(*value, qHash(true, seed)) : qHash(false, seed);
}

template <class T>
size_t hashValue(const QList<T>& values, size_t seed) {
  seed = qHash(values.size(), seed);
  for (const T& value : values) seed = hashValue(value, seed);
  return seed;
}

template <class T>
size_t hashValue(const T& value, size_t seed) {
  if constexpr (Record<T>) {
    T::members(value, [&](const char*, const auto& member) { seed = hashValue(member, seed); });
    return seed;
  } else {
    return qHash(value, seed);
  }
}

}  // namespace tessalo::json
