// The review log's text rules: answers filtered by rating, ordered newest first and cut into
// calendar days of the caller's time zone, and the short phrases of the log and of the rating keys
// (day titles, clock times, answer counts, intervals). English in the en_US way whatever the
// user's locale; only the zone comes from the caller. Pure.
#pragma once

#include "records/ServerRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace tessalo::ReviewLogText {

// Which ratings the log shows, in the order of the filter buttons.
enum class Filter { all = 0, again = 1, hard = 2, good = 3, easy = 4 };
inline constexpr Filter allFilters[] = {Filter::all, Filter::again, Filter::hard, Filter::good, Filter::easy};
// None outside 0...4.
std::optional<Filter> filter(int raw);
QString title(Filter filter);
bool passes(Filter filter, const wire::Review& answer);

struct Day {
  qint64 id = 0;  // the day's local midnight in whole seconds since 1970
  QString title;
  QList<wire::Review> answers;  // newest first, never empty
  bool operator==(const Day&) const = default;
};

// Newest day first; days without an answer that passes do not appear.
QList<Day> days(const QList<wire::Review>& answers, Filter filter, const QDateTime& now, const QTimeZone& zone);

// The positions of `answers`, newest first: later `at_ms` first, then the greater `id`; answers
// equal in both keep their order.
std::vector<qsizetype> newestFirst(const QList<wire::Review>& answers);

// One day of `days` as a run of positions: `kept[begin]` up to `kept[end - 1]`.
struct DaySpan {
  qint64 id = 0;
  QString title;
  qsizetype begin = 0;
  qsizetype end = 0;
  bool operator==(const DaySpan&) const = default;
};
// `days` over answers already in `newestFirst` order: the positions that pass the filter go to
// `kept`, cut into days. A time zone is consulted once per day, not once per answer.
QList<DaySpan> daySpans(const QList<wire::Review>& answers, const std::vector<qsizetype>& order, Filter filter,
                        const QDateTime& now, const QTimeZone& zone, std::vector<qsizetype>& kept);

// "Today", "Tomorrow", "5 days", "2 weeks", "3 months", "1 year", "1.5 years".
QString interval(quint32 days);
// "back today", "back tomorrow", "back in 3 days".
QString back(quint32 days);
// "Today", "Yesterday", "Mon Jan 5", or "Mon Jan 5, 2025" in another year than `now`'s.
QString dayTitle(const QDateTime& day, const QDateTime& now, const QTimeZone& zone);
// "9:05 AM".
QString time(const QDateTime& moment, const QTimeZone& zone);
// "1,234 answers", "1 answer".
QString answers(qint64 count);

}  // namespace tessalo::ReviewLogText
