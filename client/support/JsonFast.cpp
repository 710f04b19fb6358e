// The fast reader behind json::decode for the large documents. simdjson reads the document on
// demand, in one pass and in order, so that no tree of a file of hundreds of megabytes is built;
// each record is filled from the fields met, and each leaf value the records do not read
// themselves is handed to the Qt-based reading's own codec as the QJsonValue Qt's parser would
// have made of it, so both give the same values.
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

// An id names one record alone: looking it up among the shared texts would only miss.
struct UniqueText {
  static QString decode(od::value value, const Path&) { return text(textOf(value)); }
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
          using Reader = std::conditional_t<std::is_same_v<Member, QString>, UniqueText, Fast<Member>>;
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

}  // namespace

template <class T>
std::optional<T> decodeFast(const QByteArray& bytes, bool padded) {
  try {
    od::parser parser;
    SharedTexts texts;
    sharedTexts = &texts;
    const auto forget = qScopeGuard([] { sharedTexts = nullptr; });
    static_assert(readPadding >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    const auto size = static_cast<std::size_t>(bytes.size());
    if (parser.allocate(size, maxDepth) != simdjson::SUCCESS) return std::nullopt;
    std::optional<simdjson::padded_string> copy;
    if (!padded) copy.emplace(bytes.constData(), size);
    const char* data = copy ? copy->data() : bytes.constData();
    od::document document = take(parser.iterate(data, size, size + simdjson::SIMDJSON_PADDING));
    T value = Fast<T>::decode(take(document.get_value()), Path{});
    // Past the end of the root nothing may follow; a location there means something does.
    if (document.current_location().error() == simdjson::SUCCESS) return std::nullopt;
    return value;
  } catch (const GiveUp&) {
    return std::nullopt;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

template std::optional<LocalCollection> decodeFast<LocalCollection>(const QByteArray&, bool);
template std::optional<PairedCache> decodeFast<PairedCache>(const QByteArray&, bool);

}  // namespace tessalo::json
