/*
 * Turns review answers into the text of a review log. It filters answers by rating, groups them
 * into calendar days of a given time zone with the newest first, and words intervals, day titles,
 * times and counts in US English whatever the user's locale is.
 */
#include "ReviewLogText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tessalo::ReviewLogText {
namespace {

// One fixed locale, so the text does not follow the system locale.
const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// Halves away from zero, in double precision.
qint64 nearest(double value) { return static_cast<qint64>(std::round(value)); }

// The start of the calendar day that holds moment in zone.
QDateTime startOfDay(const QDateTime& moment, const QTimeZone& zone) {
  return moment.toTimeZone(zone).date().startOfDay(zone);
}

}  // namespace

std::optional<Filter> filter(int raw) {
  // Only 0 to 4 map to a Filter; anything else gives nullopt.
  if (raw < 0 || raw > 4) return std::nullopt;
  return static_cast<Filter>(raw);
}

QString title(Filter filter) {
  switch (filter) {
    case Filter::all: return QStringLiteral("All");
    case Filter::again: return QStringLiteral("Again");
    case Filter::hard: return QStringLiteral("Hard");
    case Filter::good: return QStringLiteral("Good");
    case Filter::easy: return QStringLiteral("Easy");
  }
  return {};
}

bool passes(Filter filter, const wire::Review& answer) {
  // Any filter other than all passes only answers whose rating equals its integer value.
  return filter == Filter::all || answer.rating == static_cast<int>(filter);
}

QList<Day> days(const QList<wire::Review>& answers, Filter filter, const QDateTime& now, const QTimeZone& zone) {
  QList<wire::Review> kept;
  for (const auto& answer : answers) {
    if (passes(filter, answer)) kept.append(answer);
  }
  // Newest first; answers at the same millisecond put the larger id first.
  std::stable_sort(kept.begin(), kept.end(), [](const wire::Review& a, const wire::Review& b) {
    return a.at_ms != b.at_ms ? a.at_ms > b.at_ms : a.id > b.id;
  });

  QList<Day> result;
  std::optional<QDateTime> current;
  QList<wire::Review> bucket;
  const auto close = [&] {
    // Does nothing before the first day starts, so an empty input gives an empty list.
    if (!current || bucket.isEmpty()) return;
    result.append(Day{current->toSecsSinceEpoch(), dayTitle(*current, now, zone), bucket});
    bucket.clear();
  };
  for (const auto& answer : kept) {
    // Because kept is sorted, answers of one day are adjacent, so a change of start always closes
    // the previous day.
    const QDateTime start = startOfDay(QDateTime::fromMSecsSinceEpoch(answer.at_ms, zone), zone);
    if (!current || start != *current) {
      close();
      current = start;
    }
    bucket.append(answer);
  }
  close();
  return result;
}

QString interval(quint32 days) {
  if (days == 0) return QStringLiteral("Today");
  if (days == 1) return QStringLiteral("Tomorrow");
  if (days < 14) return QString::number(days) + QStringLiteral(" days");
  // For example, 20 days gives 20 / 7 = 2.86, which rounds to "3 weeks".
  if (days < 60) return QString::number(nearest(days / 7.0)) + QStringLiteral(" weeks");
  // For example, 100 days gives 100 / 30.44 = 3.29, which rounds to "3 months".
  if (days < 365) return QString::number(nearest(days / 30.44)) + QStringLiteral(" months");
  // Rounds to half years: 500 days gives 500 / 365.25 × 2 = 2.74, which rounds to 3 and halves to
  // 1.5, so "1.5 years"; 365 days rounds to 1 and gives "1 year".
  const double years = static_cast<double>(nearest(days / 365.25 * 2)) / 2;
  if (years <= 1) return QStringLiteral("1 year");
  if (years != std::floor(years)) return QString::asprintf("%.1f years", years);
  return QString::number(static_cast<qint64>(years)) + QStringLiteral(" years");
}

QString back(quint32 days) {
  // Gives "back today" and "back tomorrow", but "back in 5 days".
  if (days <= 1) return QStringLiteral("back ") + interval(days).toLower();
  return QStringLiteral("back in ") + interval(days);
}

QString dayTitle(const QDateTime& day, const QDateTime& now, const QTimeZone& zone) {
  const QDate date = day.toTimeZone(zone).date();
  const QDate today = now.toTimeZone(zone).date();
  if (date == today) return QStringLiteral("Today");
  const QDate yesterday = today.addDays(-1);
  // Checks validity because addDays can fall outside the range of dates QDate holds.
  if (yesterday.isValid() && date == yesterday) return QStringLiteral("Yesterday");
  const QString text = english().toString(date, QStringLiteral("ddd MMM d"));
  // The year is added only for days in another year than today.
  if (date.year() == today.year()) return text;
  return text + QStringLiteral(", ") + QString::number(date.year());
}

QString time(const QDateTime& moment, const QTimeZone& zone) {
  return english().toString(moment.toTimeZone(zone).time(), QStringLiteral("h:mm AP"));
}

QString answers(qint64 count) {
  // The en-US locale groups digits, so 1234 gives "1,234 answers"; only exactly 1 takes the
  // singular.
  return english().toString(count) + QStringLiteral(" answer") + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace tessalo::ReviewLogText
