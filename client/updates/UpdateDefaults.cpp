/*
 * Decides whether updates download and install by themselves: a stored user value of Boolean,
 * number or text type wins, and any other stored type, including nothing stored, falls back to the
 * Boolean the build's information map carries.
 */
#include "UpdateDefaults.h"

namespace tessalo::UpdateDefaults {
namespace {

// Skips white space, one sign and leading zeros, then judges one character. For example, " -007"
// reaches '7' and is true, while "000" and "" run out and are false.
bool textTruth(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  while (i < text.size() && text[i] == u'0') ++i;
  if (i >= text.size()) return false;
  const QChar first = text[i];
  return first == u'Y' || first == u'y' || first == u'T' || first == u't' || (first >= u'1' && first <= u'9');
}

}  // namespace

bool shipped(const std::optional<QVariantMap>& information) {
  if (!information) return false;
  const QVariant value = information->value(QLatin1String(automaticKey));
  return value.typeId() == QMetaType::Bool && value.toBool();
}

bool downloadsAutomatically(const QVariant& stored, bool shipped) {
  switch (stored.typeId()) {
    case QMetaType::Bool: return stored.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return stored.toDouble() != 0;
    case QMetaType::QString: return textTruth(stored.toString());
    case QMetaType::QByteArray: return textTruth(QString::fromUtf8(stored.toByteArray()));
    default: return shipped;
  }
}

}  // namespace tessalo::UpdateDefaults
