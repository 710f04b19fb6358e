// The fast reader behind json::decode for the large documents. simdjson parses; the records are
// then walked as the Qt-based reading walks them, and each leaf value is handed to that reading's
// own codec as the QJsonValue Qt's parser would have made of it, so both give the same values.
// Whatever could make the two differ (a key given twice, a negative zero, nesting deeper than
// Qt allows, a number Qt keeps otherwise) and every fault give up here, so that the Qt-based
// reading decides and words the fault exactly as before.
#include "JsonCoding.h"

#include "models/LocalCollection.h"
#include "models/PairedCache.h"
#include "support/SafeFile.h"

#include <simdjson.h>

#include <QScopeGuard>

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace tessalo::json {
namespace {

namespace dom = simdjson::dom;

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

// A large file repeats short texts (each answer names its card and its device): equal ones share
// one QString, which spares most of reading's allocations. Keys point into the parser's strings.
class SharedTexts {
 public:
  QString text(std::string_view view) {
    if (view.size() > longest) return tessalo::json::text(view);
    if (const auto found = texts_.find(view); found != texts_.end()) return found->second;
    QString made = tessalo::json::text(view);
    if (texts_.size() < most) texts_.emplace(view, made);
    return made;
  }

 private:
  static constexpr std::size_t longest = 64;
  static constexpr std::size_t most = 1 << 16;
  std::unordered_map<std::string_view, QString> texts_;
};

// The table of the document being read on this thread.
thread_local SharedTexts* sharedTexts = nullptr;

// The value as Qt's parser would hold it: integer literals that fit 64 bits as integers, other
// numbers as doubles.
QJsonValue qtValue(dom::element element) {
  switch (element.type()) {
    case dom::element_type::NULL_VALUE: return QJsonValue(QJsonValue::Null);
    case dom::element_type::BOOL: return take(element.get_bool());
    case dom::element_type::INT64: return static_cast<qint64>(take(element.get_int64()));
    case dom::element_type::UINT64: return static_cast<double>(take(element.get_uint64()));
    case dom::element_type::DOUBLE: {
      const double value = take(element.get_double());
      // Qt reads "-0" as the integer 0 and "-0.0" as negative zero; simdjson does not tell them apart.
      if (value == 0 && std::signbit(value)) throw GiveUp{};
      return value;
    }
    case dom::element_type::STRING: return text(take(element.get_string()));
    case dom::element_type::ARRAY: {
      QJsonArray array;
      for (dom::element item : take(element.get_array())) array.append(qtValue(item));
      return array;
    }
    case dom::element_type::OBJECT: {
      QJsonObject object;
      for (dom::key_value_pair field : take(element.get_object())) {
        const QString key = text(field.key);
        if (object.contains(key)) throw GiveUp{};
        object.insert(key, qtValue(field.value));
      }
      return object;
    }
  }
  throw GiveUp{};
}

template <class T>
struct Fast {
  static T decode(dom::element element, const Path& path) { return Codec<T>::decode(qtValue(element), path); }
};

// The two leaves that fill most of a large file, read without a QJsonValue in between: text, and
// integers written as such (anything else is left to the codec's own rules).
template <>
struct Fast<QString> {
  static QString decode(dom::element element, const Path&) { return sharedTexts->text(take(element.get_string())); }
};

// An id names one record alone: looking it up among the shared texts would only miss.
struct UniqueText {
  static QString decode(dom::element element, const Path&) { return text(take(element.get_string())); }
};

template <class T>
  requires(std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= 8)
struct Fast<T> {
  static T decode(dom::element element, const Path& path) {
    if (element.type() != dom::element_type::INT64) return Codec<T>::decode(qtValue(element), path);
    const std::int64_t value = take(element.get_int64());
    if constexpr (std::is_signed_v<T>) {
      if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) throw GiveUp{};
    } else {
      if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<T>::max()) throw GiveUp{};
    }
    return static_cast<T>(value);
  }
};

template <class T>
struct Fast<QList<T>> {
  static QList<T> decode(dom::element element, const Path& path) {
    const dom::array array = take(element.get_array());
    QList<T> result;
    result.reserve(static_cast<qsizetype>(array.size()));
    qsizetype index = 0;
    for (dom::element item : array) result.append(Fast<T>::decode(item, Path{&path, nullptr, index++}));
    return result;
  }
};

template <class T>
  requires Record<T>
struct Fast<T> {
  static T decode(dom::element element, const Path& path) {
    const dom::object object = take(element.get_object());
    T record{};
    T::members(record, [&](const char* key, auto& member) {
      using Member = std::remove_cvref_t<decltype(member)>;
      const Path at{&path, key};
      std::optional<dom::element> found;
      for (dom::key_value_pair field : object) {
        if (field.key != key) continue;
        if (found) throw GiveUp{};  // which of the two Qt keeps is Qt's business
        found = field.value;
      }
      const bool missing = !found || found->is_null();
      if constexpr (IsOptional<Member>::value) {
        member = missing ? Member{} : Member{Fast<typename Member::value_type>::decode(*found, at)};
      } else {
        if (missing) throw GiveUp{};
        using Reader = std::conditional_t<std::is_same_v<Member, QString>, UniqueText, Fast<Member>>;
        member = std::string_view(key) == "id" ? Reader::decode(*found, at) : Fast<Member>::decode(*found, at);
      }
    });
    return record;
  }
};

}  // namespace

template <class T>
std::optional<T> decodeFast(const QByteArray& bytes, bool padded) {
  try {
    dom::parser parser;
    SharedTexts texts;
    sharedTexts = &texts;
    const auto forget = qScopeGuard([] { sharedTexts = nullptr; });
    if (parser.allocate(static_cast<std::size_t>(bytes.size()), maxDepth) != simdjson::SUCCESS) return std::nullopt;
    dom::element document;
    static_assert(readPadding >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    if (parser.parse(bytes.constData(), static_cast<std::size_t>(bytes.size()), !padded).get(document) !=
        simdjson::SUCCESS) {
      return std::nullopt;
    }
    return Fast<T>::decode(document, Path{});
  } catch (const GiveUp&) {
    return std::nullopt;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

template std::optional<LocalCollection> decodeFast<LocalCollection>(const QByteArray&, bool);
template std::optional<PairedCache> decodeFast<PairedCache>(const QByteArray&, bool);

}  // namespace tessalo::json
