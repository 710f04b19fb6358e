#include "NumberEntry.h"

#include <algorithm>
#include <limits>

namespace tessalo::NumberEntry {
namespace {

// The number the kept characters spell in '0'–'9', absent for another numeral or past 64 bits.
std::optional<qint64> decimal(const QString& kept) {
  if (kept.isEmpty()) return std::nullopt;
  qint64 number = 0;
  for (const QChar c : kept) {
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c.unicode() - u'0';
    if (number > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

}  // namespace

Commit commit(const QString& text, qint64 value, Range range) {
  QString kept;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A character outside the basic plane is two code units; it is kept whole.
    const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size()
                              ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                              : text.at(i).unicode();
    const qsizetype width = code > 0xFFFF ? 2 : 1;
    if (QChar::isDigit(code) || QChar::category(code) == QChar::Number_Letter ||
        QChar::category(code) == QChar::Number_Other) {
      kept += text.mid(i, width);
    }
    i += width - 1;
  }
  const auto number = decimal(kept);
  if (!number) return {QString::number(value), std::nullopt};
  const qint64 clamped = std::clamp(*number, range.low, range.high);
  return {QString::number(clamped), clamped == value ? std::nullopt : std::optional(clamped)};
}

}  // namespace tessalo::NumberEntry
