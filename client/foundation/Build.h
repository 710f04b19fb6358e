// Which build is running: the application's name and version, and the source revision the build
// was made from, read from the "build-stamp.json" resource that the build writes. Nothing here
// fails: every missing piece has a fixed fallback. Callable from any thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace tessalo {

class Build {
 public:
  struct Stamp {
    QString sha = QStringLiteral("unknown");
    QString subject = QStringLiteral("unknown");
    QString committed;
    QString branch = QStringLiteral("unknown");
    QString builtAt;

    bool operator==(const Stamp&) const = default;
    // The stamp in the bytes, or the fallback stamp when any of its five texts is missing.
    static Stamp decode(const QByteArray& bytes);
  };

  // Read from the resource once per process.
  static const Stamp& stamp();
  // Tools that draw screens show a release's stamp and number in place of this build's, so that
  // a picture is the same at every revision; call it before any other thread starts. The
  // application never calls it.
  static void replace(const Stamp& stamp, const QString& number);

  static QString sha() { return stamp().sha; }
  static bool dirty() { return isDirty(sha()); }
  static QString subject() { return stamp().subject; }
  static QString branch() { return stamp().branch; }
  static std::optional<QDateTime> committed() { return parseInstant(stamp().committed); }
  static std::optional<QDateTime> builtAt() { return parseInstant(stamp().builtAt); }
  // The application's version, "0" when it has none.
  static QString version();
  // The build number the build was given (TESSALO_BUILD_NUMBER), "1" when none was.
  static QString number();
  // The same, empty when none was given.
  static QString givenNumber();
  // The application's display name, else its name, else "This app".
  static QString name();
  // "v" version " · " sha
  static QString shortLine() { return shortLine(version(), sha()); }
  // shortLine " · built " and when the build was made
  static QString line() { return line(version(), stamp()); }
  // The moment in the user's locale and time zone (abbreviated month, day, hours and minutes),
  // or "unknown".
  static QString when(const std::optional<QDateTime>& moment);
  // The two halves of `when`, in local time: "Mar 5" and "3:07 PM" in American English.
  static QString whenDay(const QDateTime& moment, const QLocale& locale = QLocale());
  static QString whenTime(const QDateTime& moment, const QLocale& locale = QLocale());

  static bool isDirty(const QString& sha) { return sha.endsWith(u'+'); }
  // An internet date-time without fractional seconds; anything else is absent.
  static std::optional<QDateTime> parseInstant(const QString& text);
  static QString shortLine(const QString& version, const QString& sha);
  static QString line(const QString& version, const Stamp& stamp);
};

}  // namespace tessalo
