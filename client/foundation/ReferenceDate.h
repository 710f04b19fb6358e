// The application's own files write a date as a number: seconds since 2001-01-01 00:00:00 UTC,
// with fractions. This adds that coding of QDateTime to the record coder.
#pragma once

#include "JsonCoding.h"

#include <QDateTime>

namespace tessalo::json {

template <>
struct Codec<QDateTime> {
  static constexpr qint64 referenceMs = 978'307'200'000;  // 2001-01-01 in Unix milliseconds

  static QDateTime decode(const QJsonValue& value, const Path& path);
  static QJsonValue encode(const QDateTime& value);
};

}  // namespace tessalo::json
