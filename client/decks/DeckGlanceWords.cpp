/*
 * Turns instants in milliseconds into day words in the given zone and locale, and joins a deck's
 * studied and updated days into one line.
 */
#include "DeckGlanceWords.h"

#include "foundation/LocaleText.h"

#include <QDateTime>

namespace tessalo {

QString DeckGlanceWords::day(qint64 ms, qint64 nowMs, const QTimeZone& zone, const QLocale& locale) {
  const QDate now = QDateTime::fromMSecsSinceEpoch(nowMs, zone).date();
  // Instants beyond Qt's calendar (the far ends of 64 bits) have no date and fall to the year form.
  const QDate date = QDateTime::fromMSecsSinceEpoch(ms, zone).date();
  if (date.isValid() && date == now) return QStringLiteral("today");
  if (date.isValid() && date == now.addDays(-1)) return QStringLiteral("yesterday");
  // Only a date in the current year drops its year: with now in 2025, a day in 2025 uses "MMMd"
  // and one in 2024 uses "yMMMd"; an invalid date always takes the year form.
  const bool sameYear = date.isValid() && date.year() == now.year();
  return LocaleText::skeleton(ms, sameYear ? QStringLiteral("MMMd") : QStringLiteral("yMMMd"), zone, locale);
}

QString DeckGlanceWords::line(std::optional<qint64> studiedMs, std::optional<qint64> updatedMs, qint64 nowMs,
                              const QTimeZone& zone, const QLocale& locale) {
  // For example, studied today and updated yesterday gives "Studied today · Updated yesterday",
  // and with neither it gives just "Not studied yet".
  QString text = studiedMs ? QStringLiteral("Studied ") + day(*studiedMs, nowMs, zone, locale)
                           : QStringLiteral("Not studied yet");
  if (updatedMs) text += QStringLiteral(" \u00b7 Updated ") + day(*updatedMs, nowMs, zone, locale);
  return text;
}

}  // namespace tessalo
