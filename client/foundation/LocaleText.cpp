/*
 * Converts between Qt and ICU strings and locales so ICU can supply language names and
 * skeleton-based date text, while counts and short times come straight from QLocale. Identifiers
 * are normalised by fromIdentifier, which turns underscores into hyphens and falls back to the
 * root locale when ICU rejects the tag. Names that merely echo the code are then discarded by
 * named. skeleton keeps a per-thread cache of formatters keyed by locale name, zone id and
 * skeleton.
 */
#include "LocaleText.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>

#include <memory>

namespace tessalo {

namespace {

// The QString copies the UTF-16 units, so it stays valid after the ICU string is gone; both sides
// use 16-bit code units.
QString fromUnicode(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The length is given explicitly and narrowed to int32_t, so no terminator is needed.
icu::UnicodeString toUnicode(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// QLocale::name() keeps the region ("de_DE"); bcp47Name() drops it when it is the default one.
icu::Locale icuLocale(const QLocale& locale) { return icu::Locale(locale.name().toUtf8().constData()); }

// Qt-style "pt_BR" becomes the BCP 47 tag "pt-BR" before parsing; a rejected tag yields the root
// locale, whose language is empty, which callers read as no language.
icu::Locale fromIdentifier(const QString& code) {
  QString tag = code.trimmed();
  tag.replace(u'_', u'-');
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale parsed = icu::Locale::forLanguageTag(tag.toUtf8().constData(), status);
  if (U_FAILURE(status)) return icu::Locale::getRoot();
  return parsed;
}

// ICU answers an unknown code with the code itself: that counts as no name.
std::optional<QString> named(const QString& name, const QString& code) {
  // Example: for code "xx_YY" the name "xx-yy" passes this check but matches the hyphenated tag
  // below, so it still counts as no name.
  if (name.isEmpty() || name.compare(code, Qt::CaseInsensitive) == 0) return std::nullopt;
  QString tag = code;
  tag.replace(u'_', u'-');
  if (name.compare(tag, Qt::CaseInsensitive) == 0) return std::nullopt;
  return name;
}

}  // namespace

QLocale LocaleText::userLocale() {
  QLocale locale;
  if (locale.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

QString LocaleText::number(qint64 count, const QLocale& locale) { return locale.toString(count); }

QString LocaleText::counted(qint64 count, const QString& noun, const QLocale& locale) {
  // Example: 1234 and "card" in en_US give "1,234 cards", 1 gives "1 card", while 0 and negative
  // counts take the "s".
  return number(count, locale) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString LocaleText::baseLanguage(const QString& code) {
  const icu::Locale parsed = fromIdentifier(code);
  const QString language = QString::fromLatin1(parsed.getLanguage());
  // With the root locale from a rejected tag the language is empty, so the caller's code comes
  // back lower-cased as given, untrimmed.
  return language.isEmpty() ? code.toLower() : language;
}

std::optional<QString> LocaleText::languageName(const QString& code, const QLocale& locale) {
  const icu::Locale parsed = fromIdentifier(code);
  // Root locale from an invalid tag: there is no language to name.
  if (*parsed.getLanguage() == '\0') return std::nullopt;
  // A language ICU cannot name gets "xq (Unknown Region)": no name at all.
  if (!baseLanguageName(QString::fromLatin1(parsed.getLanguage()), locale)) return std::nullopt;
  icu::UnicodeString name;
  parsed.getDisplayName(icuLocale(locale), name);
  // The full display name includes script and region, so "pt_BR" reads as a language with its
  // region; named still rejects an echo of the whole code.
  return named(fromUnicode(name), code);
}

std::optional<QString> LocaleText::baseLanguageName(const QString& language, const QLocale& locale) {
  const icu::Locale parsed = fromIdentifier(language);
  if (*parsed.getLanguage() == '\0') return std::nullopt;
  icu::UnicodeString name;
  parsed.getDisplayLanguage(icuLocale(locale), name);
  // Compared with the parsed subtag rather than the caller's text, so an echo of "PT" as "pt"
  // still counts as no name.
  return named(fromUnicode(name), QString::fromLatin1(parsed.getLanguage()));
}

QString LocaleText::skeleton(qint64 ms, const QString& skeleton, const QTimeZone& zone, const QLocale& locale) {
  // Each thread keeps its own formatters; entries are never removed, so the cache grows with every
  // distinct locale, zone and skeleton used.
  static thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
  const QString key = locale.name() + u'|' + QString::fromUtf8(zone.id()) + u'|' + skeleton;
  auto found = formatters.constFind(key);
  if (found == formatters.constEnd()) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
    // A failure returns an empty string and caches nothing, so the next call tries again.
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), status);
    auto formatter = std::make_shared<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status)) return {};
    // The formatter takes ownership of the created zone.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(QString::fromUtf8(zone.id()))));
    found = formatters.insert(key, formatter);
  }
  icu::UnicodeString text;
  (*found)->format(static_cast<UDate>(ms), text);
  return fromUnicode(text);
}

QString LocaleText::shortTime(const QDateTime& moment, const QTimeZone& zone, const QLocale& locale) {
  // Converting into the zone first makes the clock time the zone's rather than the moment's own.
  return locale.toString(moment.toTimeZone(zone).time(), QLocale::ShortFormat);
}

}  // namespace tessalo
