/*
 * Gathers what identifies the running build, with a fixed fallback for each piece: the stamp from
 * a resource, the version and name from the application, and the number from a compile-time
 * define. A replacement set through replace takes over the stamp and number for every later read.
 * parseInstant, when, whenDay and whenTime turn the stamp's time texts into locale-aware text for
 * line.
 */
#include "Build.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#ifndef TESSALO_BUILD_NUMBER
// An empty default leaves givenNumber empty and makes number fall back to "1".
#define TESSALO_BUILD_NUMBER ""
#endif

namespace tessalo {

Build::Stamp Build::Stamp::decode(const QByteArray& bytes) {
  // Bytes that are not a JSON object give an empty object, so the first key fails the string test
  // and the fallback stamp is returned.
  const QJsonObject object = QJsonDocument::fromJson(bytes).object();
  QString values[5];
  const char* keys[5] = {"sha", "subject", "committed", "branch", "built_at"};
  for (int i = 0; i < 5; ++i) {
    const QJsonValue value = object.value(QLatin1String(keys[i]));
    if (!value.isString()) return Stamp{};  // a partly valid stamp contributes nothing
    values[i] = value.toString();
  }
  return {values[0], values[1], values[2], values[3], values[4]};
}

namespace {

struct Replaced {
  Build::Stamp stamp;
  QString number;
};

// Empty until replace is called; stamp and givenNumber check it on every call.
std::optional<Replaced>& replaced() {
  static std::optional<Replaced> value;
  return value;
}

}  // namespace

void Build::replace(const Stamp& stamp, const QString& number) { replaced() = Replaced{stamp, number}; }

const Build::Stamp& Build::stamp() {
  // The replacement is checked before the cached resource stamp, so it wins even after the
  // resource was read.
  if (replaced()) return replaced()->stamp;
  static const Stamp stamp = [] {
    // The two resource paths are tried in order; the first that opens is decoded, even when its
    // contents yield the fallback.
    for (const char* path : {":/Stamp/build-stamp.json", ":/build-stamp.json"}) {
      QFile file{QLatin1String(path)};
      if (file.open(QIODevice::ReadOnly)) return Stamp::decode(file.readAll());
    }
    return Stamp{};
  }();
  return stamp;
}

QString Build::version() {
  const QString version = QCoreApplication::applicationVersion();
  return version.isEmpty() ? QStringLiteral("0") : version;
}

QString Build::givenNumber() { return replaced() ? replaced()->number : QStringLiteral(TESSALO_BUILD_NUMBER); }

QString Build::number() {
  const QString given = givenNumber();
  return given.isEmpty() ? QStringLiteral("1") : given;
}

QString Build::name() {
  // The display name belongs to the GUI application; this library sees it only as a property.
  if (const QCoreApplication* application = QCoreApplication::instance()) {
    const QVariant display = application->property("applicationDisplayName");
    // The property is used only when it holds a non-empty QString; any other type or an empty text
    // falls through to the application name.
    if (display.typeId() == QMetaType::QString && !display.toString().isEmpty()) return display.toString();
  }
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("This app") : name;
}

std::optional<QDateTime> Build::parseInstant(const QString& text) {
  // The pattern limits the text to whole seconds with Z or a numeric offset, and the case option
  // also accepts "t" and "z". ISODate parsing then rejects impossible values such as month 13.
  static const QRegularExpression form(
      QRegularExpression::anchoredPattern(
          QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})")),
      QRegularExpression::CaseInsensitiveOption);
  if (!form.match(text).hasMatch()) return std::nullopt;
  const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
  if (!moment.isValid()) return std::nullopt;
  return moment;
}

QString Build::shortLine(const QString& version, const QString& sha) {
  return QStringLiteral("v") + version + QStringLiteral(" \u00b7 ") + sha;
}

QString Build::line(const QString& version, const Stamp& stamp) {
  return shortLine(version, stamp.sha) + QStringLiteral(" \u00b7 built ") + when(parseInstant(stamp.builtAt));
}

QString Build::when(const std::optional<QDateTime>& moment) {
  if (!moment) return QStringLiteral("unknown");
  return whenDay(*moment) + QStringLiteral(", ") + whenTime(*moment);
}

QString Build::whenDay(const QDateTime& moment, const QLocale& locale) {
  // Keep the locale's order of day and month.
  const QString dateForm = locale.dateFormat(QLocale::ShortFormat);
  // Example: the form "dd/MM/yyyy" has d at 0 before M at 3, giving "5 Mar"; "M/d/yy" gives "Mar
  // 5". A form without d yields -1 and counts as day first.
  const bool dayFirst = dateForm.indexOf(u'd') < dateForm.indexOf(u'M');
  return locale.toString(moment.toLocalTime().date(), dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d"));
}

QString Build::whenTime(const QDateTime& moment, const QLocale& locale) {
  // The locale's own clock, 12- or 24-hour.
  return locale.toString(moment.toLocalTime().time(), QLocale::ShortFormat);
}

}  // namespace tessalo
