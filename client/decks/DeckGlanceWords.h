// The last line of a deck tile: when the deck was last studied and last changed, in day words
// ("today", "yesterday", "Mar 4", "Mar 4, 2024") of the user's calendar days, not study days.
#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tessalo {

class DeckGlanceWords {
 public:
  static QString day(qint64 ms, qint64 nowMs, const QTimeZone& zone, const QLocale& locale);
  static QString line(std::optional<qint64> studiedMs, std::optional<qint64> updatedMs, qint64 nowMs,
                      const QTimeZone& zone, const QLocale& locale);
};

}  // namespace tessalo
