/*
 * Implements the non-template codecs. Each decode checks the JSON type and throws DecodeError
 * through fail, whose message names the failing value's Path. Each number encode refuses values
 * that are not finite with EncodeError. parseDocument and writeCompact convert between bytes and
 * the top-level array or object the record codecs work on.
 */
#include "JsonCoding.h"

#include <charconv>
#include <cmath>

namespace tessalo::json {

QString Path::text() const {
  QString out;
  // Walks from the leaf to the root, prepending each step. The path root, cards, [2], front gives
  // "front", ".front", "[2].front", then "cards[2].front"; the root adds nothing.
  for (const Path* at = this; at != nullptr; at = at->parent) {
    if (at->key != nullptr) {
      out.prepend(QLatin1String(at->key));
      // A dot goes before a key only when something named or indexed precedes it, so a top-level
      // key has none.
      if (at->parent != nullptr && (at->parent->key != nullptr || at->parent->index >= 0)) out.prepend(u'.');
    } else if (at->index >= 0) {
      out.prepend(QStringLiteral("[%1]").arg(at->index));
    }
  }
  // An empty text comes from the root itself, as when the whole document is not an object.
  return out.isEmpty() ? QStringLiteral("the top level") : out;
}

void fail(const Path& path, const char* problem) {
  throw DecodeError(QStringLiteral("The data could not be read (%1: %2).")
                        .arg(path.text(), QLatin1String(problem)));
}

QString Codec<QString>::decode(const QJsonValue& value, const Path& path) {
  if (!value.isString()) fail(path, "expected text");
  return value.toString();
}

bool Codec<bool>::decode(const QJsonValue& value, const Path& path) {
  if (!value.isBool()) fail(path, "expected true or false");
  return value.toBool();
}

qint64 decodeInteger(const QJsonValue& value, const Path& path, qint64 min, qint64 max) {
  if (!value.isDouble()) fail(path, "expected a whole number");
  // Qt keeps integer literals as exact 64-bit values; toInteger answers its default for anything
  // fractional or out of the 64-bit range, so two different defaults reveal that case.
  const qint64 low = value.toInteger(0);
  // For 2.5 the two calls give 0 and 1, and the value is refused; for an exact 0 both give 0.
  if (low != value.toInteger(1)) fail(path, "expected a whole number");
  if (low < min || low > max) fail(path, "number out of range");
  return low;
}

float Codec<float>::decode(const QJsonValue& value, const Path& path) {
  if (!value.isDouble()) fail(path, "expected a number");
  const double wide = value.toDouble();
  // A finite double beyond float's range, such as 1e39, is refused rather than turned into
  // infinity by the cast.
  if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<float>::max()) {
    fail(path, "number out of range");
  }
  return static_cast<float>(wide);
}

QJsonValue Codec<float>::encode(float value) {
  if (!std::isfinite(value)) throw EncodeError(QStringLiteral("A number that is not finite cannot be sent."));
  // The shortest text that reads back as this float, read as a double, is the double whose own
  // shortest text is that same text: 0.9f is written 0.9, not 0.8999999761581421.
  char text[32];
  // to_chars without a precision writes the shortest text that reads back as the same float.
  const auto written = std::to_chars(text, text + sizeof text, value);
  double wide = 0;
  std::from_chars(text, written.ptr, wide);
  return wide;
}

double Codec<double>::decode(const QJsonValue& value, const Path& path) {
  if (!value.isDouble()) fail(path, "expected a number");
  return value.toDouble();
}

QJsonValue Codec<double>::encode(double value) {
  if (!std::isfinite(value)) throw EncodeError(QStringLiteral("A number that is not finite cannot be sent."));
  return value;
}

QUrl Codec<QUrl>::decode(const QJsonValue& value, const Path& path) {
  const QUrl url(Codec<QString>::decode(value, path), QUrl::StrictMode);
  // Text such as "cards/1" is valid but relative, so it is refused.
  if (!url.isValid() || url.isRelative()) fail(path, "expected an absolute address");
  return url;
}

QMap<QString, QString> Codec<QMap<QString, QString>>::decode(const QJsonValue& value, const Path& path) {
  if (!value.isObject()) fail(path, "expected an object");
  const QJsonObject object = value.toObject();
  QMap<QString, QString> map;
  for (auto it = object.begin(); it != object.end(); ++it) {
    // The UTF-8 copy lives in a local because Path holds only a pointer, which must stay valid
    // while the member is decoded and its path possibly rendered.
    const QByteArray key = it.key().toUtf8();
    map.insert(it.key(), Codec<QString>::decode(it.value(), Path{&path, key.constData()}));
  }
  return map;
}

QJsonValue Codec<QMap<QString, QString>>::encode(const QMap<QString, QString>& map) {
  QJsonObject object;
  for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), it.value());
  return object;
}

QJsonValue parseDocument(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) {
    throw DecodeError(QStringLiteral("The data could not be read (not JSON: %1 at byte %2).")
                          .arg(error.errorString())
                          .arg(error.offset));
  }
  // An array document stays an array; anything else is taken as its object.
  if (document.isArray()) return document.array();
  return document.object();
}

QByteArray writeCompact(const QJsonValue& value) {
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

}  // namespace tessalo::json
