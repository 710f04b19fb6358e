/*
 * Implements the log's text rules as free functions. newestFirst sorts positions by time and id.
 * daySpans walks those positions, keeps the ones that pass the filter and opens a new span at each
 * local calendar day. days turns the spans into lists of copied answers. The phrase functions
 * format with a fixed en_US locale, so their output does not follow the user's settings.
 */
#include "ReviewLogText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tessalo::ReviewLogText {
namespace {

// Built once on first use; C++11 makes this static's initialisation thread-safe.
const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// Halves away from zero, in double precision.
qint64 nearest(double value) { return static_cast<qint64>(std::round(value)); }

// The date is taken in the zone, so an instant near midnight lands on the zone's day;
// QDate::startOfDay also handles a day whose midnight a DST change skips.
QDateTime startOfDay(const QDateTime& moment, const QTimeZone& zone) {
  return moment.toTimeZone(zone).date().startOfDay(zone);
}

}  // namespace

std::optional<Filter> filter(int raw) {
  // Rejects anything outside the enum's values, for example -1 or 5.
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
  // A filter's number is the rating it keeps, from again 1 to easy 4.
  return filter == Filter::all || answer.rating == static_cast<int>(filter);
}

QList<Day> days(const QList<wire::Review>& answers, Filter filter, const QDateTime& now, const QTimeZone& zone) {
  std::vector<qsizetype> kept;
  const auto spans = daySpans(answers, newestFirst(answers), filter, now, zone, kept);
  QList<Day> result;
  result.reserve(spans.size());
  for (const auto& span : spans) {
    Day day{span.id, span.title, {}};
    day.answers.reserve(span.end - span.begin);
    // Answers are copied in kept order, so each day lists its newest first.
    for (qsizetype i = span.begin; i < span.end; ++i) day.answers.append(answers[kept[i]]);
    result.append(std::move(day));
  }
  return result;
}

std::vector<qsizetype> newestFirst(const QList<wire::Review>& answers) {
  // Sorting (instant, position) pairs keeps the comparisons in one small array; the ids are read
  // only for answers of the same millisecond.
  std::vector<std::pair<qint64, qsizetype>> keys;
  keys.reserve(answers.size());
  for (qsizetype i = 0; i < answers.size(); ++i) keys.emplace_back(answers[i].at_ms, i);
  // Answers equal in instant and id keep their input order because the sort is stable.
  std::stable_sort(keys.begin(), keys.end(), [&answers](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return answers[a.second].id > answers[b.second].id;
  });
  std::vector<qsizetype> order;
  order.reserve(keys.size());
  for (const auto& key : keys) order.push_back(key.second);
  return order;
}

QList<DaySpan> daySpans(const QList<wire::Review>& answers, const std::vector<qsizetype>& order, Filter filter,
                        const QDateTime& now, const QTimeZone& zone, std::vector<qsizetype>& kept) {
  // kept is an out parameter; clearing it means a reused vector starts empty.
  kept.clear();
  QList<DaySpan> result;
  // The current day as [startMs, endMs): an answer inside it needs no calendar work.
  qint64 startMs = 0;
  qint64 endMs = 0;
  bool open = false;
  for (const qsizetype position : order) {
    const wire::Review& answer = answers[position];
    if (!passes(filter, answer)) continue;
    // Answers come newest first, so leaving the current day always means an earlier day, and each
    // day's answers stay contiguous.
    if (!open || answer.at_ms < startMs || answer.at_ms >= endMs) {
      const QDateTime start = startOfDay(QDateTime::fromMSecsSinceEpoch(answer.at_ms, zone), zone);
      startMs = start.toMSecsSinceEpoch();
      // The end is the next date's start rather than start plus 24 hours, so 23- and 25-hour DST
      // days get their true length.
      endMs = start.toTimeZone(zone).date().addDays(1).startOfDay(zone).toMSecsSinceEpoch();
      open = true;
      const auto size = static_cast<qsizetype>(kept.size());
      if (!result.isEmpty()) result.last().end = size;
      // The id is the day's start in whole seconds; begin and end both start at kept's size, and
      // end is set when the next span opens or the walk ends.
      result.append(DaySpan{start.toSecsSinceEpoch(), dayTitle(start, now, zone), size, size});
    }
    kept.push_back(position);
  }
  if (!result.isEmpty()) result.last().end = static_cast<qsizetype>(kept.size());
  return result;
}

QString interval(quint32 days) {
  if (days == 0) return QStringLiteral("Today");
  if (days == 1) return QStringLiteral("Tomorrow");
  if (days < 14) return QString::number(days) + QStringLiteral(" days");
  // For example, 20 days is 20/7, about 2.86, which reads 3 weeks; 60 to 364 days use a 30.44-day
  // month.
  if (days < 60) return QString::number(nearest(days / 7.0)) + QStringLiteral(" weeks");
  if (days < 365) return QString::number(nearest(days / 30.44)) + QStringLiteral(" months");
  // Years are rounded to the nearest half: 500 days is about 1.37 years, doubled 2.74, rounded to
  // 3, halved to 1.5.
  const double years = static_cast<double>(nearest(days / 365.25 * 2)) / 2;
  if (years <= 1) return QStringLiteral("1 year");
  // A half prints with one decimal and a whole number without one.
  if (years != std::floor(years)) return QString::asprintf("%.1f years", years);
  return QString::number(static_cast<qint64>(years)) + QStringLiteral(" years");
}

QString back(quint32 days) {
  // Today and tomorrow read lower-cased after back; longer intervals take "back in".
  if (days <= 1) return QStringLiteral("back ") + interval(days).toLower();
  return QStringLiteral("back in ") + interval(days);
}

QString dayTitle(const QDateTime& day, const QDateTime& now, const QTimeZone& zone) {
  const QDate date = day.toTimeZone(zone).date();
  const QDate today = now.toTimeZone(zone).date();
  if (date == today) return QStringLiteral("Today");
  const QDate yesterday = today.addDays(-1);
  // The date before QDate's earliest is invalid, so that case cannot match.
  if (yesterday.isValid() && date == yesterday) return QStringLiteral("Yesterday");
  const QString text = english().toString(date, QStringLiteral("ddd MMM d"));
  if (date.year() == today.year()) return text;
  return text + QStringLiteral(", ") + QString::number(date.year());
}

QString time(const QDateTime& moment, const QTimeZone& zone) {
  return english().toString(moment.toTimeZone(zone).time(), QStringLiteral("h:mm AP"));
}

QString answers(qint64 count) {
  // The locale groups digits, so 1234 gives "1,234 answers".
  return english().toString(count) + QStringLiteral(" answer") + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace tessalo::ReviewLogText
