// The user's locale as the screens write it: counted nouns, grouped numbers, language names and
// day words from ICU skeletons (Qt has none). The "C" locale of a bare environment reads as
// American English, so sorting and numbers still follow a real language. Main thread only: the
// date formatters are cached per locale, zone and skeleton.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tessalo {

class LocaleText {
 public:
  // QLocale(), except that "C" becomes en_US.
  static QLocale userLocale();

  // The count with the locale's grouping, a space and the noun, "s" unless the count is 1.
  static QString counted(qint64 count, const QString& noun, const QLocale& locale = userLocale());
  static QString number(qint64 count, const QLocale& locale = userLocale());

  // The locale's name for a whole language identifier ("en-US", "pt_BR"); absent when it has none.
  static std::optional<QString> languageName(const QString& code, const QLocale& locale = userLocale());
  // The locale's name for a bare language code ("pt"); absent when it has none.
  static std::optional<QString> baseLanguageName(const QString& language, const QLocale& locale = userLocale());
  // The language subtag of an identifier ("zh-Hant-TW" gives "zh"), else the code lower-cased.
  static QString baseLanguage(const QString& code);

  // The instant formatted with an ICU skeleton ("MMMd", "yMMMd") in that zone and locale.
  static QString skeleton(qint64 ms, const QString& skeleton, const QTimeZone& zone,
                          const QLocale& locale = userLocale());
  // The time of day in the locale's short time format, in that zone; no date.
  static QString shortTime(const QDateTime& moment, const QTimeZone& zone, const QLocale& locale = userLocale());
};

}  // namespace tessalo
