#include "ReferenceDate.h"

#include <cmath>

namespace tessalo::json {

QDateTime Codec<QDateTime>::decode(const QJsonValue& value, const Path& path) {
  // Some ten thousand years either way: any real date, and no overflow in milliseconds.
  constexpr double limit = 3.2e11;
  const double seconds = Codec<double>::decode(value, path);
  if (!std::isfinite(seconds) || std::fabs(seconds) > limit) fail(path, "date out of range");
  return QDateTime::fromMSecsSinceEpoch(referenceMs + std::llround(seconds * 1000), Qt::UTC);
}

QJsonValue Codec<QDateTime>::encode(const QDateTime& value) {
  if (!value.isValid()) throw EncodeError(QStringLiteral("A date that is not valid cannot be saved."));
  return double(value.toMSecsSinceEpoch() - referenceMs) / 1000.0;
}

}  // namespace tessalo::json
